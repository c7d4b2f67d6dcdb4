// Any text must parse, and into a query that keeps the promises of its header.

#include "library/query/search_query.hpp"

#include "base/text.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vantor::SearchQuery query = vantor::parse_query(text);
    for (const std::string& word : query.words) {
        if (word.empty() || vantor::contains(word, " ")) std::abort();
    }
    for (const vantor::QueryTerm& term : query.terms) {
        if (term.range.label().empty()) std::abort();
    }
    if (const auto range = vantor::parse_num_range(text); range && !range->min && !range->max) std::abort();
    return 0;
}
