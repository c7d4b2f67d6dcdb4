/*
 * Turns at most two server calls into one result and keeps three outcomes apart: an outage is an
 * error, an answer without usable lyrics is an empty optional, and anything else is lyrics. Both
 * calls go through one helper, which sorts their failures into the first two. The structured reply
 * is narrowed to a single set of lines; only when none is left does the call by artist and title
 * run, and its text is split into lines without times.
 */
#include "server/lyrics.hpp"

#include "base/text.hpp"

#include <algorithm>

namespace vantor {
namespace {

struct StructuredLyrics {
    std::optional<bool> synced;
    std::vector<RawLine> line;
};

constexpr auto json_fields(json::Tag<StructuredLyrics>) {
    return json::fields("StructuredLyrics", json::defaulted("synced", &StructuredLyrics::synced),
                        json::defaulted("line", &StructuredLyrics::line));
}

struct LyricsList {
    std::vector<StructuredLyrics> structuredLyrics;
};

constexpr auto json_fields(json::Tag<LyricsList>) {
    return json::fields("LyricsList", json::defaulted("structuredLyrics", &LyricsList::structuredLyrics));
}

struct PlainLyrics {
    std::string value;
};

constexpr auto json_fields(json::Tag<PlainLyrics>) {
    return json::fields("PlainLyrics", json::defaulted("value", &PlainLyrics::value));
}

bool is_blank(std::string_view text) {
    return trim(text).empty();
}

/// A failure that says nothing about the lyrics, only that the server can't be asked now.
bool is_outage(const ServerError& error) {
    return error.kind == ServerError::Network || (error.kind == ServerError::Http && error.status >= 500);
}

/// The payload of one lyrics call, none for any failure that is not an outage.
template <class Payload>
ServerResult<std::optional<Payload>> ask(const SubsonicClient& client, std::string_view method,
                                         const FormPairs& pairs, std::string_view key) {
    const auto body = get_response_body(client.method_url(method, pairs));
    // A 503 or a lost connection goes back as the error, while a 404 becomes an empty optional,
    // which lets the caller carry on to its next source.
    if (!body)
        return is_outage(body.error()) ? fail_with(body.error()) : ServerResult<std::optional<Payload>>();
    auto payload = read_payload_reply<Payload>(
        *body, key, [](json::Value value, Payload& out) { json::read(value, out); }, false);
    // A reply that can't be read counts as no lyrics, not as an error.
    if (!payload) return std::nullopt;
    return payload;
}

// Reorders the caller's list and moves the chosen lines out of it. A set without any lines is
// dropped like one whose lines are all blank.
std::optional<Lyrics> best_structured(LyricsList& list) {
    std::erase_if(list.structuredLyrics, [](const StructuredLyrics& set) {
        return std::ranges::all_of(set.line, [](const RawLine& line) { return is_blank(line.value); });
    });
    // Stable, so the server's order decides among equals: plain A, synced B, synced C become B, C,
    // A, and B is chosen.
    std::ranges::stable_partition(list.structuredLyrics,
                                  [](const StructuredLyrics& set) { return set.synced.value_or(false); });
    if (list.structuredLyrics.empty()) return std::nullopt;
    StructuredLyrics& chosen = list.structuredLyrics.front();
    // One line with a start time is enough, so even synced lyrics may hold lines without one. This
    // has to be worked out before the lines are moved away below.
    const bool timed =
        std::ranges::any_of(chosen.line, [](const RawLine& line) { return line.start.has_value(); });
    return Lyrics{std::move(chosen.line), chosen.synced.value_or(false) && timed};
}

// Blank lines in between are kept, but a final newline adds none: "a\r\n\r\nb\n" gives "a", "" and
// "b". A carriage return is removed only where a newline follows it.
Lyrics plain_lines(std::string_view text) {
    Lyrics lyrics;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r') && end < text.size()) line.remove_suffix(1);
        lyrics.lines.push_back({std::nullopt, std::string(line)});
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lyrics;
}

}  // namespace

ServerResult<std::optional<Lyrics>> fetch_lyrics_task(const SubsonicClient& client,
                                                      const std::string& track_id, const std::string& artist,
                                                      const std::string& title) {
    auto structured = ask<LyricsList>(client, "getLyricsBySongId", {{"id", track_id}}, "lyricsList");
    if (!structured) return fail_with(structured.error());
    if (*structured) {
        if (auto best = best_structured(**structured)) return best;
    }
    // The second call needs both names; with either one blank it is not made.
    if (is_blank(artist) || is_blank(title)) return std::nullopt;

    const auto plain =
        ask<PlainLyrics>(client, "getLyrics", {{"artist", artist}, {"title", title}}, "lyrics");
    if (!plain) return fail_with(plain.error());
    if (!*plain || is_blank((*plain)->value)) return std::nullopt;
    return plain_lines((*plain)->value);
}

}  // namespace vantor
