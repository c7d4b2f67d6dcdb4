// The shipped program relays a long stream to a reader that takes it slowly, and holds no more
// memory for it than a few pieces in flight: the upstream waits for the reader.

#include "base/files.hpp"
#include "support/temp_home.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace vantor::web {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

constexpr std::uint64_t stream_bytes = 200'000'000;
constexpr std::string_view session_id = "00000000000000000000000000000000000000000000000000000000000000bb";

/// The byte at `offset` of every generated stream; 251 is prime, so no power-of-two piece lines up.
char byte_at(std::uint64_t offset) {
    return static_cast<char>(offset % 251);
}

/// A music server that answers every request with `stream_bytes` of generated audio, written as
/// fast as the connection takes it.
class AudioUpstream {
  public:
    AudioUpstream() : acceptor_(context_, {asio::ip::make_address("127.0.0.1"), 0}) {
        thread_ = std::thread([this] { serve(); });
    }
    ~AudioUpstream() {
        acceptor_.close();
        context_.stop();
        thread_.join();
    }
    AudioUpstream(const AudioUpstream&) = delete;
    AudioUpstream& operator=(const AudioUpstream&) = delete;

    std::string url() const { return fmt::format("http://127.0.0.1:{}", acceptor_.local_endpoint().port()); }

  private:
    void serve() {
        boost::system::error_code error;
        tcp::socket socket = acceptor_.accept(error);
        if (error) return;
        asio::streambuf head;
        asio::read_until(socket, head, "\r\n\r\n", error);
        if (error) return;
        const std::string reply = fmt::format(
            "HTTP/1.1 200 OK\r\nContent-Type: audio/flac\r\nContent-Length: {}\r\nConnection: close\r\n\r\n",
            stream_bytes);
        asio::write(socket, asio::buffer(reply), error);
        std::string block(251 * 256, '\0');
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = byte_at(i);
        for (std::uint64_t sent = 0; !error && sent < stream_bytes; sent += block.size()) {
            asio::write(
                socket,
                asio::buffer(block.data(), std::min<std::uint64_t>(block.size(), stream_bytes - sent)),
                error);
        }
    }

    asio::io_context context_;
    tcp::acceptor acceptor_;
    std::thread thread_;
};

/// The shipped program over a home whose config names `music` and whose state holds a session and
/// that server's credentials; ended when this goes.
class Program {
  public:
    Program(const test::TempDir& home, const std::string& music) {
        test::put_file(home / "Library/Application Support/vantor/config.json",
                       fmt::format(R"({{"server_url": "{}", "username": "demo"}})", music));
        test::put_file(home / "Library/Application Support/vantor/web-state.json",
                       fmt::format(R"({{"sessions": {{"{}": 99999999999}}, "subsonic": {{"base_url": "{}",
                                   "username": "demo", "salt": "s", "token": "t"}}}})",
                                   session_id, music));
        {
            asio::io_context context;
            const tcp::acceptor probe(context, {asio::ip::make_address("127.0.0.1"), 0});
            port = probe.local_endpoint().port();
        }
        int out[2];
        if (::pipe(out) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::setenv("HOME", home.path().c_str(), 1);
            ::setenv("VANTOR_WEB_ADDR", fmt::format("127.0.0.1:{}", port).c_str(), 1);
            // A sanitized build holds freed memory back to catch late uses; here it must go back at once.
            const char* sanitizer = std::getenv("ASAN_OPTIONS");
            ::setenv("ASAN_OPTIONS",
                     fmt::format("{}:quarantine_size_mb=0", sanitizer ? sanitizer : "").c_str(), 1);
            ::execl(VANTOR_WEB_PROGRAM, VANTOR_WEB_PROGRAM, nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        char line[256];
        listening = ::read(out[0], line, sizeof line) > 0;
        ::close(out[0]);
    }
    ~Program() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// The program's anonymous resident memory, in bytes.
    std::uint64_t anonymous_bytes() const {
        const std::string status = test::file_bytes(fmt::format("/proc/{}/status", pid_));
        const auto at = status.find("RssAnon:");
        return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + 8, nullptr, 10) * 1024;
    }

    std::uint16_t port = 0;
    bool listening = false;

  private:
    pid_t pid_ = -1;
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
constexpr bool sanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool sanitized = false;
#endif

// What the program may grow by while the stream runs: a few pieces. A sanitizer's allocator keeps a
// cache of blocks for each of the server's threads, which fills as the connection moves among them,
// and the thread sanitizer a shadow of each heap page touched: some 10 to 21 MB more, the
// sanitizer's and not the relay's, that grow with the machine's load. A relay that buffered would
// hold much of the 200 MB.
constexpr std::uint64_t growth_bound = (sanitized ? 48U : 16U) * 1024 * 1024;

TEST(RelayMemory, StaysFlatWhileASlowReaderTakesALongStreamByteForByte) {
    const test::TempDir home;
    const AudioUpstream music;
    const Program program(home, music.url());
    ASSERT_TRUE(program.listening);

    asio::io_context context;
    tcp::socket socket(context);
    socket.connect({asio::ip::make_address("127.0.0.1"), program.port});
    asio::write(socket,
                asio::buffer(fmt::format(
                    "GET /stream/t1?suffix=flac HTTP/1.1\r\nHost: x\r\nCookie: vantor_session={}\r\n\r\n",
                    session_id)));
    asio::streambuf buffer;
    const std::size_t head_size = asio::read_until(socket, buffer, "\r\n\r\n");
    const std::string head(asio::buffers_begin(buffer.data()),
                           asio::buffers_begin(buffer.data()) + head_size);
    buffer.consume(head_size);
    ASSERT_THAT(head, testing::StartsWith("HTTP/1.1 200"));
    EXPECT_THAT(head, testing::HasSubstr(fmt::format("Content-Length: {}", stream_bytes)));

    // The reader stops for a while every 20 MB; an upstream left to run would pour the rest of the
    // stream into the program meanwhile.
    std::uint64_t received = 0;
    std::uint64_t mismatches = 0;
    const auto take = [&](std::string_view bytes) {
        for (const char byte : bytes) mismatches += byte != byte_at(received++);
    };
    const auto buffered = buffer.data();
    take({static_cast<const char*>(buffered.data()), buffered.size()});
    std::uint64_t baseline = 0;
    std::uint64_t highest = 0;
    std::string piece(64 * 1024, '\0');
    std::uint64_t next_pause = 1'000'000;
    while (received < stream_bytes) {
        if (received >= next_pause) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const std::uint64_t now = program.anonymous_bytes();
            if (baseline == 0) baseline = now;
            highest = std::max(highest, now);
            next_pause += 20'000'000;
        }
        const std::size_t wanted = std::min<std::uint64_t>(piece.size(), stream_bytes - received);
        boost::system::error_code error;
        const std::size_t got = socket.read_some(asio::buffer(piece.data(), wanted), error);
        ASSERT_FALSE(error) << error.message() << " after " << received << " bytes";
        take({piece.data(), got});
    }
    EXPECT_EQ(received, stream_bytes);
    EXPECT_EQ(mismatches, 0U);
    ASSERT_GT(baseline, 0U);
    EXPECT_LT(highest - baseline, growth_bound)
        << "the program grew from " << baseline / 1024 << " KiB to " << highest / 1024 << " KiB";
}

}  // namespace
}  // namespace vantor::web
