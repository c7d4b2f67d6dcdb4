#pragma once

#include "base/cancel.hpp"
#include "server/nd_session.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace vantor {

inline constexpr std::uint64_t album_page_size = 500;
inline constexpr std::uint64_t song_page_size = 1000;

/// Pages through "/api/<resource>" by id until the server's "X-Total-Count" is reached, handing each
/// page's records, with that total, to `take_page` as it arrives; the page's text is dropped before the next
/// is asked for. A record whose id came on an earlier page is left out. Each reply's refreshed token replaces
/// the session's. True once complete; false when `cancel` was seen set before a page. Nothing is retried.
template <class Record>
[[nodiscard]] ServerResult<bool> fetch_native_listing(
    NdSession& session, std::string_view resource, std::uint64_t page_size, const CancelFlag& cancel,
    FunctionRef<void(std::vector<Record>&&, std::uint64_t total)> take_page);

/// The token that a reply's "X-ND-Authorization" carries, with any "Bearer " before it removed; none
/// when the value holds nothing usable.
std::optional<std::string> refreshed_token(std::string_view header_value);

/// The value of "X-Total-Count", which must be a plain decimal number.
std::optional<std::uint64_t> total_count(std::string_view header_value);

}  // namespace vantor
