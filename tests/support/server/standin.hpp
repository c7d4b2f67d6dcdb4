#pragma once

#include "base/json.hpp"

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantor::test {

/// One request as the stand-in server saw it, with the status it answered.
struct LoggedRequest {
    std::string method;
    std::string path;
    /// As sent, still encoded.
    std::string query;
    std::string body;
    /// Names in lower case.
    std::map<std::string, std::string> headers;
    /// The client's port, which tells one connection from another.
    std::uint32_t port = 0;
    std::optional<std::uint16_t> status;
    std::map<std::string, std::string> response_headers;

    /// The decoded value of a query parameter; empty when absent.
    std::string param(std::string_view name) const;
    std::vector<std::string> params(std::string_view name) const;
};

constexpr auto json_fields(json::Tag<LoggedRequest>) {
    using json::defaulted;
    return json::fields("LoggedRequest", defaulted("method", &LoggedRequest::method),
                        defaulted("path", &LoggedRequest::path), defaulted("query", &LoggedRequest::query),
                        defaulted("body", &LoggedRequest::body),
                        defaulted("headers", &LoggedRequest::headers),
                        defaulted("port", &LoggedRequest::port), defaulted("status", &LoggedRequest::status),
                        defaulted("response_headers", &LoggedRequest::response_headers));
}

/// The stand-in music server in a child process on a free loopback port, stopped when this goes.
///
///     StandIn server({"--reference", "30:200:7"});
///     server.fault(R"({"path": "/api/song", "skip": 1, "action": "status", "status": 500})");
class StandIn {
  public:
    /// Account "demo" with password "demo" (an administrator) and "guest" with "guest".
    explicit StandIn(std::vector<std::string> arguments = {"--reference", "30:200:7"});
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    /// "http://127.0.0.1:<port>", without a trailing slash.
    const std::string& url() const { return url_; }

    /// The requests so far, in order; the steering requests are not among them.
    std::vector<LoggedRequest> log() const;

    /// Those requests whose path begins with `path`.
    std::vector<LoggedRequest> requests_to(std::string_view path) const;

    /// Forgets the requests, the faults, the tokens and every change to the library.
    void reset() const;

    /// Queues faults (one JSON object, or an array of them) for the requests that match. Keys: "path"
    /// (a prefix), "query" (a part of it), "method", "skip" (matches to let pass first), "times"
    /// (default 1, -1 for ever) and "action": "scan" (see `steer_ids`), "end" (a body that ends, as if
    /// complete, after "after" bytes), "status" (with "status", "body", "type", "headers"), "html",
    /// "redirect" ("location", "status"), "drop", "stall" ("seconds", and "after" bytes of body to send
    /// first), "throttle" ("rate" in bytes per second) or "cut" ("after" bytes of body). The last three
    /// send "body", or "size" bytes of a generated one.
    void fault(std::string_view json) const;

    /// Answers the next request to `path` with this body, written as it stands.
    void answer(std::string_view path, std::string_view body, std::string_view type = "application/json",
                std::uint16_t status = 200, const std::map<std::string, std::string>& headers = {}) const;

    /// Answers the next request to `path` with a Subsonic reply: `inner` is the "subsonic-response" object.
    void answer_subsonic(std::string_view path, std::string_view inner) const;

    /// Adds or replaces accounts: {"name": {"password": "…", "admin": false}}.
    void set_users(std::string_view json) const;

    /// Makes every native session token invalid.
    void expire_tokens() const;

    /// Steers the library with a list of ids: "missing" (songs whose files went missing, hidden from
    /// playlists but still counted there), "unscanned" (left out of the listings until a request
    /// with the fault action "scan" arrives), "touch-albums" (albums whose records a scan changed) or
    /// "smart" (playlists that a scan made smart: their tracks come from rules).
    void steer_ids(std::string_view name, const std::vector<std::string>& ids) const;

    /// Puts a folder image of one colour ("red", "#204080") into each album's folder, in place of the
    /// one there; the server's scan finds it, and nothing in the album's record changes.
    void put_covers(const std::map<std::string, std::string>& colours) const;

    /// Tags the library with `tags`, as a scan of retagged files finds them: "subtitles" (song id to
    /// its subtitle) or "album-versions" (album id to its version).
    void put_tags(std::string_view name, const std::map<std::string, std::string>& tags) const;

    /// A song's loudness tags, as a scan of the retagged file finds them: each value in dB or as a
    /// peak, none where it has no such tag.
    struct Loudness {
        std::optional<double> track_gain, track_peak, album_gain, album_peak;
    };
    void put_loudness(const std::string& song_id, const Loudness& tags) const;

    /// The folder of the stand-in's sources.
    static std::string tools_folder();

  private:
    std::string steer(std::string_view method, std::string_view name, std::string body = {}) const;

    pid_t pid_ = -1;
    std::string url_;
};

/// A self-signed certificate and key for "127.0.0.1", made with openssl into `folder`.
void make_certificate(const std::string& folder);

/// An authority of its own ("ca.pem"), and a certificate and key for "127.0.0.1" that it signed
/// ("cert.pem", "key.pem"), made with openssl into `folder`.
void make_certificate_authority(const std::string& folder);

}  // namespace vantor::test
