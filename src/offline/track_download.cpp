#include "offline/track_download.hpp"

#include "decoding/decoder.hpp"
#include "offline/format_class.hpp"
#include "player/source/download.hpp"
#include "server/subsonic_reply.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <variant>

namespace vantor {
namespace {

constexpr std::size_t error_reply_limit = 65'536;
/// How long the server may send nothing, on the client and in the file alike.
constexpr std::chrono::seconds download_stall_timeout{15};

/// The lower-cased Content-Type, empty when absent or not plain visible ASCII.
std::string content_type(const http::Headers& headers) {
    const auto value = headers.find("Content-Type");
    if (!value) return {};
    const bool plain = std::ranges::all_of(*value, [](char c) { return (c >= 32 && c <= 126) || c == '\t'; });
    return plain ? ascii_lower(*value) : std::string();
}

/// The name of one download's ".part" file, removed on the way out: once the file has taken its kept
/// name, nothing is left there to remove.
class PartFile {
  public:
    explicit PartFile(Path path) : path_(std::move(path)) {}
    ~PartFile() { ::unlink(path_.c_str()); }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    const Path& path() const { return path_; }

  private:
    Path path_;
};

Path next_part_path(const Path& files, std::string_view name) {
    static std::atomic<std::uint64_t> part_counter{0};
    return files / fmt::format("{}.{}.part", name, part_counter.fetch_add(1));
}

DownloadOutcome stopped(std::string text) {
    return {DownloadOutcome::Stopped, std::move(text)};
}

/// The Subsonic error code in an error reply: from its JSON, else from a "code='…'" attribute.
std::optional<std::uint32_t> error_reply_code(std::string_view body) {
    const auto envelope = read_envelope(body, "", [](json::Value) {});
    if (envelope) return envelope->error ? envelope->error->code : std::nullopt;
    const std::string lower = ascii_lower(body);
    const auto at = lower.find("code=");
    if (at == std::string::npos || at + 6 > lower.size()) return std::nullopt;
    const char quote = lower[at + 5];
    if (quote != '\'' && quote != '"') return std::nullopt;
    std::size_t end = at + 6;
    while (end < lower.size() && is_ascii_digit(lower[end])) ++end;
    return parse_integer<std::uint32_t>(std::string_view(lower).substr(at + 6, end - at - 6));
}

DownloadOutcome judge_error_reply(std::string_view body) {
    const auto code = error_reply_code(body);
    if (!code) return {DownloadOutcome::Skipped, "unexpected non-audio response"};
    if ((*code >= 40 && *code <= 44) || *code == 50) return stopped("sign in again");
    return {DownloadOutcome::Skipped, fmt::format("track fetch failed (code {})", *code)};
}

/// Reads an error reply's first 64 KiB from the file, in reads of 8 KiB; what a failed read leaves out
/// is not needed.
std::string read_error_reply(StreamReader& reader) {
    std::string body;
    char buffer[8'192];
    while (body.size() < error_reply_limit) {
        const auto count =
            reader.read(std::span(buffer).first(std::min(sizeof buffer, error_reply_limit - body.size())));
        if (!count || *count == 0) break;
        body.append(buffer, *count);
    }
    return body;
}

/// Follows the file until the transfer ends, counting its bytes; stops early for the cancel flag.
std::variant<std::uint64_t, DownloadOutcome> follow(StreamReader& reader,
                                                    std::optional<std::uint64_t> announced,
                                                    const CancelFlag& cancel) {
    std::vector<char> scratch(65'536);
    std::uint64_t total = 0;
    for (;;) {
        if (cancel.cancelled()) return DownloadOutcome{DownloadOutcome::Cancelled, {}};
        const auto count = reader.read(scratch);
        if (cancel.cancelled()) return DownloadOutcome{DownloadOutcome::Cancelled, {}};
        if (!count) {
            if (contains(count.error(), "stalled")) return stopped("download stalled");
            // A body cut short of its announced length is named for what the user lost.
            const bool cut = count.error().starts_with("stream read error");
            if (cut && announced && total < *announced) return stopped("incomplete download");
            return stopped(count.error());
        }
        if (*count == 0) return total;
        total += *count;
    }
}

/// The seconds of sound in the whole file; none when it doesn't decode to its end.
std::optional<double> decoded_seconds(OpenedDecoder& decoder) {
    std::vector<float> samples;
    std::uint64_t frames = 0;
    for (;;) {
        samples.clear();
        const DecodeOutcome step = decoder.decode_next(samples);
        if (step.step == DecodeStep::Failed) return std::nullopt;
        frames += samples.size() / std::max<std::uint32_t>(decoder.channels(), 1);
        if (step.step == DecodeStep::End) break;
    }
    return static_cast<double>(frames) / decoder.sample_rate();
}

/// Checks the whole file and puts it in place, named for the container that arrived.
DownloadOutcome store_file(OfflineStore& store, const Track& track, const Path& part, std::uint64_t received,
                           std::optional<std::uint64_t> announced,
                           const std::optional<std::string>& delivered) {
    if (received == 0) return {DownloadOutcome::Skipped, "downloaded file is empty"};
    if (announced && *announced != received) return stopped("incomplete download");
    std::string name;
    {
        auto source = FileSource::open(part);
        if (!source) return stopped(source.error());
        auto decoder = OpenedDecoder::open(std::move(*source), delivered);
        if (!decoder) return {DownloadOutcome::Skipped, "downloaded file is not decodable audio"};
        // A transcode that fails partway ends its body as if it were complete: only the length of
        // the sound tells.
        const auto seconds = decoded_seconds(**decoder);
        if (!seconds) return {DownloadOutcome::Skipped, "downloaded file is not decodable audio"};
        if (track.duration && cut_short(*seconds, *track.duration))
            return {DownloadOutcome::Skipped, "incomplete download"};
        name = kept_file_name(track.id, (*decoder)->container_suffix());
    }
    {
        const auto file = File::open_to_read(part);
        if (!file) return stopped(describe(file.error()));
        if (auto synced = file->sync(); !synced) return stopped(describe(synced.error()));
    }
    std::error_code error;
    std::filesystem::rename(part, store.files_dir() / name, error);
    if (error) return stopped(describe(error));

    KeptFile kept{name, received, announced.value_or(received), track.albumId.value_or("")};
    auto [entry, added] = store.index.files.try_emplace(std::string(track.id), kept);
    if (!added) {
        if (entry->second.name != name) {
            if (const auto old = store.file_path(entry->second)) ::unlink(old->c_str());
        }
        entry->second = std::move(kept);
    }
    if (auto saved = store.save_index(); !saved) return stopped(saved.error());
    return {};
}

DownloadOutcome download(OfflineStore& store, const SubsonicClient& client, const Track& track,
                         const CancelFlag& cancel) {
    if (cancel.cancelled()) return {DownloadOutcome::Cancelled, {}};
    const FormatClass format = suffix_format_class(track.suffix);
    const auto delivered = delivered_suffix(format, track.suffix);
    const std::string name = kept_file_name(track.id, delivered);
    const Path files = store.files_dir();
    if (auto made = create_folders(files); !made) return stopped(made.error());
    // The body goes to a part file that a "vantor-dl" thread writes while this thread follows it; the
    // guard removes it at once on every way out but the rename, whatever the thread still holds.
    const PartFile part(next_part_path(files, name));
    auto file = create_stream_file(part.path(), std::nullopt, download_stall_timeout);
    if (!file) return stopped(file.error());
    const http::Request request{.url = stream_url_for(client, format, track.id), .cancel = cancel};
    const auto head =
        start_download(std::move(file->writer),
                       [request](StreamWriter& writer, FunctionRef<void(const DownloadHead&)> on_head) {
                           return download_body(shared_download_client(), request, writer, on_head);
                       });
    if (cancel.cancelled()) return {DownloadOutcome::Cancelled, {}};
    if (!head) {
        if (head.error().kind == NoHead::Spawn) return stopped(head.error().text);
        return stopped(fmt::format("network error: {}", head.error().text));
    }
    if (!head->succeeded()) {
        if (head->status == 401 || head->status == 403) {
            return stopped(fmt::format("server returned HTTP {}", head->status));
        }
        return {DownloadOutcome::Skipped, fmt::format("track fetch returned HTTP {}", head->status)};
    }
    StreamReader& reader = file->reader;
    const std::string type = content_type(head->headers);
    if (contains(type, "json") || contains(type, "xml") || contains(type, "text")) {
        const std::string body = read_error_reply(reader);
        reader.abandon();
        return judge_error_reply(body);
    }
    const auto length = head->headers.find("Content-Length");
    const std::optional<std::uint64_t> announced =
        length ? parse_integer<std::uint64_t>(*length) : std::nullopt;
    auto followed = follow(reader, announced, cancel);
    if (auto* ended = std::get_if<DownloadOutcome>(&followed)) {
        reader.abandon();
        return std::move(*ended);
    }
    return store_file(store, track, part.path(), std::get<std::uint64_t>(followed), announced, delivered);
}

}  // namespace

bool cut_short(double decoded_secs, double track_secs) {
    return track_secs - decoded_secs > std::max(1.0, track_secs * 0.02);
}

const http::Client& shared_download_client() {
    static const http::Client client(http::Settings{.connect_timeout = std::chrono::seconds(10),
                                                    .total_timeout = std::nullopt,
                                                    .stall_timeout = download_stall_timeout});
    return client;
}

TrackDownload download_kept_track(SharedOfflineStore& shared, const SubsonicClient& client,
                                  const Track& track, const CancelFlag& cancel) {
    return shared.with([&](OfflineStore& store) {
        TrackDownload result{download(store, client, track, cancel), {}, 0};
        result.kept_path = store.kept_file_path(track.id);
        result.kept_bytes = store.kept_bytes();
        return result;
    });
}

}  // namespace vantor
