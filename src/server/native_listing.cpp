/*
 * Walks a paged listing one request at a time and hands over each page as soon as it is parsed, so
 * a failure or a cancel may come after some pages have been delivered. The caller must discard
 * those unless the result is true. Every reply can change the session's token, which the next
 * request then uses, and states the total against which progress is measured.
 */
#include "server/native_listing.hpp"

#include "server/native_records.hpp"

#include <algorithm>
#include <unordered_set>

namespace vantor {
namespace {

// Rejects control characters other than the tab, and all bytes beyond ASCII. An empty text passes,
// so callers deal with that themselves.
bool visible_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7e); });
}

}  // namespace

// Repeated prefixes are removed too: "Bearer Bearer abc" gives "abc".
std::optional<std::string> refreshed_token(std::string_view value) {
    if (!visible_ascii(value)) return std::nullopt;
    // HTTP drops the blanks at the ends of a value, so "Bearer " arrives as "Bearer".
    while (value.starts_with("Bearer ")) value.remove_prefix(7);
    if (value.empty() || value == "Bearer") return std::nullopt;
    return std::string(value);
}

std::optional<std::uint64_t> total_count(std::string_view value) {
    if (!visible_ascii(value)) return std::nullopt;
    return parse_integer<std::uint64_t>(value);
}

template <class Record>
ServerResult<bool> fetch_native_listing(NdSession& session, std::string_view resource,
                                        std::uint64_t page_size, const CancelFlag& cancel,
                                        FunctionRef<void(std::vector<Record>&&, std::uint64_t)> take_page) {
    // Pages go by offset, so a scan while they come may shift the listing under them: a record is
    // then listed twice, or skipped until the next sync. Offsets count what arrived; one record is kept
    // per id.
    std::uint64_t held = 0;
    std::unordered_set<std::string> seen;
    for (;;) {
        if (cancel.cancelled()) return false;
        http::Request request{
            .url = fmt::format("{}/api/{}?_start={}&_end={}&_sort=id&_order=ASC&missing=false",
                               session.base_url, resource, held, held + page_size),
            .cancel = cancel};
        set_nd_authorization(request, "Bearer " + session.token);
        auto response = session.client.send(request);
        // A cancel during the transfer can surface as a failed request; looking at the flag first
        // reports it as a cancel instead of an error.
        if (!response && cancel.cancelled()) return false;
        if (!response) return fail_with(native_transfer_error(response.error()));
        if (!response->succeeded()) return fail_with(native_status_error(response->status));

        // Done before the reply's count and body are checked, so that a reply rejected below still
        // leaves the session with its newer token.
        session.refresh_token(*response);
        const auto header = response->headers.find("X-Total-Count");
        const auto total = header ? total_count(*header) : std::nullopt;
        if (!total) return fail_with(ServerError::unexpected("missing X-Total-Count"));

        auto page = json::parse<std::vector<Record>>(response->body);
        if (!page) return fail_with(ServerError::unexpected(std::move(page.error())));
        response->body = {};
        // An empty page ends the loop either way, as asking again at the same offset could go on
        // forever. A total of 0 is a complete listing for which `take_page` is never called.
        if (page->empty()) {
            if (held >= *total) return true;
            return fail_with(
                ServerError::unexpected(fmt::format("server returned {} of {} items", held, *total)));
        }
        // Counted before duplicates are removed. With a total of 1200 and pages of 500, the
        // offsets are 0, 500 and 1000; one repeated record still ends at 1200 held, with 1199
        // handed over.
        held += page->size();
        if (seen.empty()) seen.reserve(*total);
        // Repeats within a page go as well, so `take_page` may receive fewer records than arrived,
        // or none.
        std::erase_if(*page, [&](const Record& record) { return !seen.insert(record.id).second; });
        take_page(std::move(*page), *total);
        if (held >= *total) return true;
    }
}

// The template's body is visible only here, so each record type needs its own instantiation or its
// callers won't link.
template ServerResult<bool> fetch_native_listing<NdAlbum>(
    NdSession&, std::string_view, std::uint64_t, const CancelFlag&,
    FunctionRef<void(std::vector<NdAlbum>&&, std::uint64_t)>);
template ServerResult<bool> fetch_native_listing<NdSong>(
    NdSession&, std::string_view, std::uint64_t, const CancelFlag&,
    FunctionRef<void(std::vector<NdSong>&&, std::uint64_t)>);

}  // namespace vantor
