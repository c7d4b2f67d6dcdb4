/*
 * Chooses and orders the rows of a shelf without touching its entries: it works on positions
 * alone. The filter text is folded into words, the entries are walked once for names holding all
 * of them, and the surviving positions are then sorted or shuffled. Filtering comes first, so a
 * shuffle depends on which rows passed as well as on the seed.
 */
#include "library/query/shelf_order.hpp"

#include "base/random.hpp"
#include "base/text.hpp"
#include "library/fold_key.hpp"

#include <algorithm>

namespace vantor {

std::string_view shelf_order_label(ShelfOrder order) {
    switch (order) {
        case ShelfOrder::Name: return "Name";
        case ShelfOrder::Releases: return "Releases";
        case ShelfOrder::Newest: return "Newest";
        case ShelfOrder::Added: return "Added";
        case ShelfOrder::Shuffle: return "Shuffle";
    }
    // Reached only by a value outside the enumerators; shelf_rows likewise leaves such an order
    // unsorted, as for Name.
    return "Name";
}

std::vector<std::string> shelf_filter_words(std::string_view filter) {
    std::vector<std::string> words;
    const std::string folded = fold_key(filter);
    for (const std::string_view word : split(folded, ' ')) {
        if (!word.empty()) words.emplace_back(word);
    }
    return words;
}

// The words must already be folded, as they are sought in a folded name. They match anywhere
// within it and in any order.
std::optional<std::size_t> next_shelf_matching_filter(std::span<const ShelfEntry> entries,
                                                      std::span<const std::string> words, std::size_t start) {
    for (std::size_t position = start; position < entries.size(); ++position) {
        if (words.empty()) return position;
        const std::string name = fold_key(entries[position].name);
        if (std::ranges::all_of(words, [&](const std::string& word) { return contains(name, word); }))
            return position;
    }
    return std::nullopt;
}

std::vector<std::size_t> shelf_rows(std::span<const ShelfEntry> entries, std::string_view filter,
                                    ShelfOrder order, std::uint64_t seed) {
    const std::vector<std::string> words = shelf_filter_words(filter);
    std::vector<std::size_t> rows;
    for (auto next = next_shelf_matching_filter(entries, words, 0); next;
         next = next_shelf_matching_filter(entries, words, *next + 1)) {
        rows.push_back(*next);
    }
    if (rows.size() < 2) return rows;

    const auto by = [&](auto before) {
        // Stable, so rows that tie keep the order of the entries.
        std::ranges::stable_sort(
            rows, [&](std::size_t a, std::size_t b) { return before(entries[a], entries[b]); });
    };
    switch (order) {
        // The positions were gathered in rising order, so the rows already follow the entries.
        case ShelfOrder::Name: break;
        case ShelfOrder::Releases:
            by([](const ShelfEntry& a, const ShelfEntry& b) { return a.release_count > b.release_count; });
            break;
        case ShelfOrder::Newest:
            by([](const ShelfEntry& a, const ShelfEntry& b) {
                // Dated rows come before undated ones: 2020, none, 2023 becomes 2023, 2020, none.
                // Past this check, years that differ are both present, which makes the
                // dereferences below valid.
                if (a.last_year.has_value() != b.last_year.has_value()) return a.last_year.has_value();
                if (a.last_year != b.last_year) return *a.last_year > *b.last_year;
                return a.latest_added > b.latest_added;
            });
            break;
        case ShelfOrder::Added:
            by([](const ShelfEntry& a, const ShelfEntry& b) { return a.latest_added > b.latest_added; });
            break;
        // The generator starts afresh from the seed on each call, so redrawing the same rows does
        // not reshuffle them.
        case ShelfOrder::Shuffle: Xorshift(seed).shuffle(rows); break;
    }
    return rows;
}

}  // namespace vantor
