// Whatever a cache file holds, reading it never crashes, and what it reads is written in a form
// that reads back to the same text.

#include "library/cache_files.hpp"

#include <cstdint>
#include <cstdlib>

namespace {

template <class Parse, class Write>
void check_round_trip(std::string_view text, Parse parse, Write write) {
    const auto first = parse(text);
    if (!first) return;
    const std::string written = write(*first);
    const auto second = parse(written);
    if (!second || write(*second) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_round_trip(text, vantor::parse_library_cache, vantor::library_cache_text);
    check_round_trip(text, vantor::parse_tracks_cache, vantor::tracks_cache_text);
    return 0;
}
