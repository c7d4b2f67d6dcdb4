#include "support/server/standin.hpp"

#include "base/url.hpp"
#include "server/http/client.hpp"

#include <signal.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vantor::test {
namespace {

// Reads byte by byte so as to take nothing beyond the newline. At an end of output or an error it
// returns what came so far, perhaps an empty line.
std::string read_line(int descriptor) {
    std::string line;
    char c = 0;
    while (::read(descriptor, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

}  // namespace

std::string LoggedRequest::param(std::string_view name) const {
    // A repeated parameter gives its first value. An absent one and one sent empty look the same
    // here; params tells them apart, with no value against one empty value.
    const auto all = params(name);
    return all.empty() ? std::string() : all.front();
}

std::vector<std::string> LoggedRequest::params(std::string_view name) const {
    std::vector<std::string> values;
    for (auto& [key, value] : form_decode_pairs(query)) {
        if (key == name) values.push_back(std::move(value));
    }
    return values;
}

std::string StandIn::tools_folder() {
    return VANTOR_SOURCE_DIR "/tools/standin";
}

StandIn::StandIn(std::vector<std::string> arguments) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) throw std::runtime_error("no pipe");
    const std::string script = tools_folder() + "/standin.py";
    // Taken before the fork, for the child to compare with; only the Linux branch uses it.
    [[maybe_unused]] const pid_t parent = ::getpid();
    std::vector<std::string> words = {"python3", script};
    words.insert(words.end(), arguments.begin(), arguments.end());

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("no fork");
    if (pid_ == 0) {
#ifdef __linux__
        // A test that crashes takes its server along, which would otherwise hold its output open.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that dies after the call above. If it died
        // earlier, the child already has another parent and must leave by itself.
        if (::getppid() != parent) std::_Exit(1);
#endif
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execvp("python3", argv.data());
        std::_Exit(127);
    }
    ::close(pipe_ends[1]);
    // The parent's copy of the write end is closed by now, so a child that exits without printing
    // ends this read instead of blocking it for ever.
    const std::string line = read_line(pipe_ends[0]);
    ::close(pipe_ends[0]);
    // Words printed before the address are skipped; the rest of the line is kept whole.
    const auto at = line.find("http");
    // The child may still be running after printing something else. A constructor that throws gets
    // no destructor call, so the child is stopped and reaped here.
    if (at == std::string::npos) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        throw std::runtime_error("the stand-in server did not start: " + line);
    }
    url_ = line.substr(at);
}

StandIn::~StandIn() {
    // A pid of -1 would make kill signal every process the user may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string StandIn::steer(std::string_view method, std::string_view name, std::string body) const {
    // The steering address is always plain http, on the same port.
    std::string base = url_;
    if (base.starts_with("https:")) throw std::runtime_error("steer an https stand-in through its log only");
    const http::Client client;
    // Whatever method is named, anything but "GET" goes out as a POST.
    const auto response = client.send({.method = method == "GET" ? http::Method::Get : http::Method::Post,
                                       .url = fmt::format("{}/__standin/{}", base, name),
                                       .body = std::move(body)});
    if (!response || response->status != 200) throw std::runtime_error("can't steer the stand-in server");
    return response->body;
}

std::vector<LoggedRequest> StandIn::log() const {
    auto entries = json::parse<std::vector<LoggedRequest>>(steer("GET", "log"));
    if (!entries) throw std::runtime_error(entries.error());
    return std::move(*entries);
}

std::vector<LoggedRequest> StandIn::requests_to(std::string_view path) const {
    std::vector<LoggedRequest> matching;
    for (auto& entry : log()) {
        // A plain prefix match: "/api/song" also finds "/api/song/1" and "/api/songs".
        if (entry.path.starts_with(path)) matching.push_back(std::move(entry));
    }
    return matching;
}

void StandIn::reset() const {
    steer("POST", "reset");
}

void StandIn::fault(std::string_view json) const {
    steer("POST", "faults", std::string(json));
}

void StandIn::answer(std::string_view path, std::string_view body, std::string_view type,
                     std::uint16_t status, const std::map<std::string, std::string>& headers) const {
    // No "times" is written, so the default of 1 holds and the fault answers a single request.
    json::Writer fault;
    fault.begin_object();
    json::write_member(fault, "path", path);
    json::write_member(fault, "action", "status");
    json::write_member(fault, "status", status);
    json::write_member(fault, "type", type);
    json::write_member(fault, "body", body);
    json::write_member(fault, "headers", headers);
    fault.end_object();
    // The local writer hides the method of the same name, hence the explicit this.
    this->fault(std::move(fault).text());
}

void StandIn::answer_subsonic(std::string_view path, std::string_view inner) const {
    // Doubled braces are literal ones in a format string: an inner {"status":"ok"} becomes
    // {"subsonic-response":{"status":"ok"}}. The inner text goes in unescaped, so it must be valid
    // JSON already.
    answer(path, fmt::format(R"({{"subsonic-response":{}}})", inner));
}

void StandIn::set_users(std::string_view json) const {
    steer("POST", "users", std::string(json));
}

void StandIn::steer_ids(std::string_view name, const std::vector<std::string>& ids) const {
    // The name is the last part of the steering path, so "missing" posts the JSON array to
    // "/__standin/missing".
    steer("POST", name, json::to_text(ids));
}

void StandIn::put_tags(std::string_view name, const std::map<std::string, std::string>& tags) const {
    steer("POST", name, json::to_text(tags));
}

void StandIn::put_loudness(const std::string& song_id, const Loudness& tags) const {
    // An absent tag becomes a bare null and a present one a bare number: a track gain of -6.5
    // alone gives "track_gain": -6.5 and null for the other three. The song id is written by the
    // JSON code, which adds its quotes.
    const auto value = [](std::optional<double> tag) { return tag ? fmt::format("{}", *tag) : "null"; };
    steer("POST", "loudness",
          fmt::format(R"({{{}: {{"track_gain": {}, "track_peak": {}, "album_gain": {}, "album_peak": {}}}}})",
                      json::to_text(song_id), value(tags.track_gain), value(tags.track_peak),
                      value(tags.album_gain), value(tags.album_peak)));
}

void StandIn::put_covers(const std::map<std::string, std::string>& colours) const {
    steer("POST", "covers", json::to_text(colours));
}

void StandIn::expire_tokens() const {
    steer("POST", "expire-tokens");
}

void make_certificate(const std::string& folder) {
    // The address stands in subjectAltName because clients check an IP address against that entry.
    // With -nodes the key has no passphrase, so a server can load it unattended. The single quotes
    // let the folder contain spaces, but not a single quote.
    const std::string command = fmt::format(
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "
        "subjectAltName=IP:127.0.0.1 -keyout '{0}/key.pem' -out '{0}/cert.pem' >/dev/null 2>&1",
        folder);
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
}

void make_certificate_authority(const std::string& folder) {
    // Makes the authority first, then a key and request for the server, then signs that request.
    // The extensions go through a file because openssl x509 does not copy them from the request by
    // default. The steps are joined with &&, so the first failure gives the whole command a
    // non-zero status, the only sign of it, as the output is discarded.
    const std::string command = fmt::format(
        "(cd '{0}' && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Household authority' "
        "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign "
        "-keyout ca-key.pem -out ca.pem && "
        "openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout key.pem -out cert.csr && "
        "printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > cert.ext && "
        "openssl x509 -req -in cert.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 2 "
        "-extfile cert.ext -out cert.pem) >/dev/null 2>&1",
        folder);
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("openssl could not make a certificate authority");
}

}  // namespace vantor::test
