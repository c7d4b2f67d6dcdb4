#include "offline/track_download.hpp"

#include "offline/format_class.hpp"
#include "player/source/decoder.hpp"
#include "server/subsonic_reply.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace vantor {
namespace {

constexpr std::size_t error_reply_limit = 65'536;

/// The lower-cased Content-Type, empty when absent or not plain visible ASCII.
std::string content_type(const http::Headers& headers) {
    const auto value = headers.find("Content-Type");
    if (!value) return {};
    const bool plain = std::ranges::all_of(*value, [](char c) { return (c >= 32 && c <= 126) || c == '\t'; });
    return plain ? ascii_lower(*value) : std::string();
}

/// The ".part" file of one download, removed unless it was put in place.
class PartFile {
  public:
    explicit PartFile(Path path) : path_(std::move(path)) {}
    ~PartFile() {
        if (!kept_) ::unlink(path_.c_str());
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    const Path& path() const { return path_; }
    void keep() { kept_ = true; }

  private:
    Path path_;
    bool kept_ = false;
};

Path next_part_path(const Path& files, std::string_view name) {
    static std::atomic<std::uint64_t> part_counter{0};
    return files / fmt::format("{}.{}.part", name, part_counter.fetch_add(1));
}

/// What came back for the request.
struct Transfer {
    std::uint16_t status = 0;
    bool head = false;
    bool error_reply = false;
    std::optional<std::uint64_t> announced;
    std::string error_body;
    std::optional<File> file;
    std::unique_ptr<PartFile> part;
    std::uint64_t received = 0;
    /// A local failure that ended the transfer: the folder, the file, the disk.
    std::optional<std::string> local_failure;
};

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

/// Sends the request and copies an audio body into a part file in `files`.
Transfer fetch(const SubsonicClient& client, const Track& track, const Path& files, std::string_view name,
               const CancelFlag& cancel) {
    Transfer transfer;
    const std::string url = stream_url_for(client, suffix_format_class(track.suffix), track.id);
    const auto outcome = shared_download_client().stream(
        http::Request{.url = url, .cancel = cancel},
        [&](const http::Head& head) {
            transfer.head = true;
            transfer.status = head.status;
            if (cancel.cancelled() || head.status < 200 || head.status > 299) return http::Flow::Stop;
            const auto length = head.headers.find("Content-Length");
            transfer.announced = length ? parse_integer<std::uint64_t>(*length) : std::nullopt;
            const std::string type = content_type(head.headers);
            transfer.error_reply = contains(type, "json") || contains(type, "xml") || contains(type, "text");
            if (transfer.error_reply) return http::Flow::Continue;
            if (auto made = create_folders(files); !made) {
                transfer.local_failure = made.error();
                return http::Flow::Stop;
            }
            transfer.part = std::make_unique<PartFile>(next_part_path(files, name));
            auto file = File::create_new(transfer.part->path());
            if (!file) {
                transfer.local_failure = describe(file.error());
                return http::Flow::Stop;
            }
            transfer.file = std::move(*file);
            return http::Flow::Continue;
        },
        [&](std::string_view chunk) {
            if (cancel.cancelled()) return http::Flow::Stop;
            if (transfer.error_reply) {
                transfer.error_body.append(chunk.substr(0, error_reply_limit - transfer.error_body.size()));
                return transfer.error_body.size() < error_reply_limit ? http::Flow::Continue
                                                                      : http::Flow::Stop;
            }
            if (auto wrote = transfer.file->write_all(chunk); !wrote) {
                transfer.local_failure = describe(wrote.error());
                return http::Flow::Stop;
            }
            transfer.received += chunk.size();
            return http::Flow::Continue;
        });
    if (!outcome && !transfer.local_failure && !transfer.error_reply && !cancel.cancelled()) {
        const http::Failure& failure = outcome.error();
        if (failure.kind == http::Failure::Stopped) return transfer;  // a status we did not want
        if (!failure.in_body) {
            transfer.local_failure = fmt::format("network error: {}", failure.message);
        } else if (failure.kind == http::Failure::TimedOut) {
            transfer.local_failure = "download stalled";
        } else if (transfer.announced && transfer.received < *transfer.announced) {
            transfer.local_failure = "incomplete download";
        } else {
            transfer.local_failure = fmt::format("stream read error: {}", failure.message);
        }
    }
    return transfer;
}

/// Checks what arrived and puts it in place under `name`.
DownloadOutcome store_file(OfflineStore& store, const Track& track, Transfer& transfer,
                           const std::string& name, const std::optional<std::string>& delivered) {
    if (transfer.received == 0) return {DownloadOutcome::Skipped, "downloaded file is empty"};
    if (transfer.announced && *transfer.announced != transfer.received) return stopped("incomplete download");
    {
        auto source = FileSource::open(transfer.part->path());
        if (!source) return stopped(source.error());
        if (!OpenedDecoder::open(std::move(*source), delivered)) {
            return {DownloadOutcome::Skipped, "downloaded file is not decodable audio"};
        }
    }
    if (auto synced = transfer.file->sync(); !synced) return stopped(describe(synced.error()));
    std::error_code error;
    std::filesystem::rename(transfer.part->path(), store.files_dir() / name, error);
    if (error) return stopped(describe(error));
    transfer.part->keep();

    KeptFile kept{name, transfer.received, transfer.announced.value_or(transfer.received),
                  track.albumId.value_or("")};
    auto [entry, added] = store.index.files.try_emplace(track.id, kept);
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
    const auto delivered = delivered_suffix(suffix_format_class(track.suffix), track.suffix);
    const std::string name = kept_file_name(track.id, delivered);
    Transfer transfer = fetch(client, track, store.files_dir(), name, cancel);
    if (cancel.cancelled()) return {DownloadOutcome::Cancelled, {}};
    if (transfer.local_failure) return stopped(*transfer.local_failure);
    if (transfer.status < 200 || transfer.status > 299) {
        if (transfer.status == 401 || transfer.status == 403) {
            return stopped(fmt::format("server returned HTTP {}", transfer.status));
        }
        return {DownloadOutcome::Skipped, fmt::format("track fetch returned HTTP {}", transfer.status)};
    }
    if (transfer.error_reply) return judge_error_reply(transfer.error_body);
    return store_file(store, track, transfer, name, delivered);
}

}  // namespace

const http::Client& shared_download_client() {
    static const http::Client client(http::Settings{.connect_timeout = std::chrono::seconds(10),
                                                    .total_timeout = std::nullopt,
                                                    .stall_timeout = std::chrono::seconds(15)});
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
