#include "library/query/album_keys.hpp"

#include "base/text.hpp"
#include "base/unicode.hpp"
#include "library/fold_key.hpp"

#include <algorithm>
#include <compare>
#include <cstring>
#include <numeric>
#include <unordered_set>

namespace vantor {
namespace {

// A number run is 0x01, its digit count in four bytes, most significant first, and its digits: a
// shorter number comes first, and numbers of one length by their digits. A text run is 0x02, its
// lower-case bytes and 0x00, which sorts a run before any longer run that it begins. 0x01 before 0x02
// puts a number before a text, and a list of runs that begins another comes first.
constexpr char number_run = '\x01';
constexpr char text_run = '\x02';

void append_number(std::string& order, std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    const auto count = static_cast<std::uint32_t>(digits.size());
    order += number_run;
    for (const int shift : {24, 16, 8, 0}) order += static_cast<char>((count >> shift) & 0xff);
    order += digits;
}

void append_text(std::string& order, std::string_view text) {
    order += text_run;
    order += to_lower(text);
    order += '\0';
}

}  // namespace

std::string catalog_order(std::string_view catalog_num) {
    enum class Run { None, Number, Text };
    std::string order;
    std::string run;
    Run kind = Run::None;
    const auto close = [&] {
        if (kind == Run::Number) append_number(order, run);
        if (kind == Run::Text) append_text(order, run);
        run.clear();
    };
    for (std::size_t offset = 0; offset < catalog_num.size();) {
        const std::size_t start = offset;
        const char32_t c = next_code_point(catalog_num, offset);
        const Run of_c = c < 0x80 && is_ascii_digit(static_cast<char>(c)) ? Run::Number
                         : is_alphanumeric(c)                             ? Run::Text
                                                                          : Run::None;
        // Anything else is skipped without ending the run around it.
        if (of_c == Run::None) continue;
        if (of_c != kind) {
            close();
            kind = of_c;
        }
        run += catalog_num.substr(start, offset - start);
    }
    close();
    return order;
}

namespace {

template <class T>
std::weak_ordering in_direction(const T& a, const T& b, bool descending) {
    const std::weak_ordering order = a <=> b;
    if (!descending || std::is_eq(order)) return order;
    return std::is_lt(order) ? std::weak_ordering::greater : std::weak_ordering::less;
}

/// Albums without the value after those with it, whatever the direction.
template <class Optional>
std::weak_ordering present_first(const Optional& a, const Optional& b, bool descending) {
    if (a && b) return in_direction(*a, *b, descending);
    return b.has_value() <=> a.has_value();
}

std::optional<std::string_view> first_of(std::span<const std::string_view> values) {
    return values.empty() ? std::nullopt : std::optional<std::string_view>(values.front());
}

using Ranking = AlbumKeyTable::Ranking;

/// The browse orders of the fields that never change. Each but Title's ends with the folded title.
std::weak_ordering compare(Ranking ranking, bool desc, const Album& x, const Album& y, const AlbumKeys& a,
                           const AlbumKeys& b) {
    switch (ranking) {
        case Ranking::Catalogue:
            if (auto c = present_first(a.catalog_order, b.catalog_order, desc); std::is_neq(c)) return c;
            if (auto c = present_first(a.date, b.date, desc); std::is_neq(c)) return c;
            break;
        case Ranking::Date:
            if (auto c = present_first(a.date, b.date, desc); std::is_neq(c)) return c;
            if (auto c = present_first(a.catalog_order, b.catalog_order, desc); std::is_neq(c)) return c;
            break;
        case Ranking::Artist:
            if (auto c = in_direction(a.artist, b.artist, desc); std::is_neq(c)) return c;
            if (auto c = present_first(a.date, b.date, desc); std::is_neq(c)) return c;
            break;
        case Ranking::Title:
            if (auto c = in_direction(a.title, b.title, desc); std::is_neq(c)) return c;
            return a.artist <=> b.artist;
        case Ranking::Added:
            if (auto c = in_direction(x.added, y.added, desc); std::is_neq(c)) return c;
            break;
        case Ranking::Label:
            if (auto c = present_first(first_of(a.labels), first_of(b.labels), desc); std::is_neq(c))
                return c;
            if (auto c = present_first(a.catalog_order, b.catalog_order, desc); std::is_neq(c)) return c;
            break;
        case Ranking::Genre:
            if (auto c = present_first(first_of(a.genres), first_of(b.genres), desc); std::is_neq(c))
                return c;
            if (auto c = a.artist <=> b.artist; std::is_neq(c)) return c;
            break;
        case Ranking::Type:
            if (auto c = present_first(a.release_type, b.release_type, desc); std::is_neq(c)) return c;
            if (auto c = a.artist <=> b.artist; std::is_neq(c)) return c;
            break;
        case Ranking::TitleOnly: break;
    }
    return a.title <=> b.title;
}

std::span<const AlbumIndex> listed(const StringMap<AlbumIndices>& lists, std::string_view key) {
    const auto found = lists.find(key);
    return found == lists.end() ? std::span<const AlbumIndex>() : std::span(found->second);
}

void file(AlbumIndices& list, AlbumIndex album) {
    if (list.empty() || list.back() != album) list.push_back(album);
}

}  // namespace

std::string_view AlbumKeyTable::Texts::keep(std::string_view text) {
    // A block holds the keys of some ten thousand albums, and is mapped apart from the heap, whose
    // small blocks it would otherwise lie among; the pages it doesn't fill are never touched. A
    // longer text takes a block of its own.
    constexpr std::size_t block_bytes = std::size_t{1} << 20;
    if (text.empty()) return {};
    if (text.size() > left_) {
        const std::size_t size = std::max(text.size(), block_bytes);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        free_ = blocks_.back().get();
        left_ = size;
    }
    char* const kept = free_;
    std::memcpy(kept, text.data(), text.size());
    free_ += text.size();
    left_ -= text.size();
    return {kept, text.size()};
}

AlbumKeyTable::AlbumKeyTable(const Library& library) {
    // Room for every list at once, so that the lists' views into it stay where they are.
    std::size_t listed = 0;
    for (const Album& album : library.albums) {
        listed +=
            album.labels.size() + album.genres.size() + album.artists.size() + album.collaborators.size();
    }
    listed_.reserve(listed);
    keys_.reserve(library.albums.size());
    // The labels, genres, types and artists that many albums share are held once; titles and
    // catalogue numbers, which few share, are not looked for.
    std::unordered_set<std::string_view> kept;
    kept.reserve(library.albums.size());
    const auto keep = [&](std::string_view text) {
        if (const auto found = kept.find(text); found != kept.end()) return *found;
        return *kept.insert(texts_.keep(text)).first;
    };
    const auto keep_list = [&](const auto& items, const auto& key_of) {
        const std::size_t first = listed_.size();
        for (const auto& item : items) listed_.push_back(keep(key_of(item)));
        return std::span<const std::string_view>(listed_).subspan(first, items.size());
    };
    const auto folded = [](const std::string& text) { return fold_key(text); };

    for (AlbumIndex position = 0; position < library.albums.size(); ++position) {
        const Album& album = library.albums[position];
        AlbumKeys& key = keys_.emplace_back();
        key.title = texts_.keep(fold_key(album.name));
        const std::string artist = fold_key(album.artist);
        key.artist = keep(artist);
        key.labels = keep_list(album.labels, folded);
        key.genres = keep_list(album.genres, folded);
        if (album.release_type) key.release_type = keep(fold_key(*album.release_type));
        if (album.catalog_num) {
            key.catalog = texts_.keep(to_lower(*album.catalog_num));
            key.catalog_order = texts_.keep(catalog_order(*album.catalog_num));
        }
        // A name written as the credit is, as most are, folds as the credit did.
        const auto folded_name = [&](const ArtistRef& ref) {
            return ref.name == album.artist ? artist : fold_key(ref.name);
        };
        key.artist_names = keep_list(album.artists, folded_name);
        key.collaborator_names = keep_list(album.collaborators, folded_name);
        key.date = album_year(album);
    }
    // Filed once the keys are made, so that what their making freed lies in one piece on the heap
    // rather than in holes between the lists, where small blocks asked for later would be sought.
    kept = {};
    for (AlbumIndex position = 0; position < keys_.size(); ++position) {
        const AlbumKeys& key = keys_[position];
        for (const std::string_view genre : key.genres) file(by_genre_[std::string(genre)], position);
        if (key.release_type) file(by_release_type_[std::string(*key.release_type)], position);
        if (key.date) file(by_decade_[static_cast<std::uint16_t>(key.date->year / 10 * 10)], position);
    }

    std::vector<AlbumIndex> by_artist(keys_.size());
    std::iota(by_artist.begin(), by_artist.end(), AlbumIndex{0});
    std::ranges::sort(by_artist, {},
                      [&](AlbumIndex album) -> std::string_view { return keys_[album].artist; });
    artist_ranks_.resize(keys_.size());
    std::uint32_t rank = 0;
    for (std::size_t place = 0; place < by_artist.size(); ++place) {
        if (place > 0 && keys_[by_artist[place]].artist != keys_[by_artist[place - 1]].artist) ++rank;
        artist_ranks_[by_artist[place]] = rank;
    }
    artist_count_ = keys_.empty() ? 0 : rank + 1;
}

std::span<const AlbumIndex> AlbumKeyTable::with_genre(std::string_view key) const {
    return listed(by_genre_, key);
}

std::span<const AlbumIndex> AlbumKeyTable::with_release_type(std::string_view key) const {
    return listed(by_release_type_, key);
}

std::span<const AlbumIndex> AlbumKeyTable::in_decade(std::uint16_t first_year) const {
    const auto found = by_decade_.find(first_year);
    return found == by_decade_.end() ? std::span<const AlbumIndex>() : std::span(found->second);
}

const AlbumKeyTable::Ranks& AlbumKeyTable::made_ranks(const Library& library, Ranking ranking,
                                                      bool descending) const {
    Ranks& slot = ranks_[static_cast<std::size_t>(ranking) * 2 + (descending ? 1 : 0)];
    std::call_once(slot.made, [&] {
        std::vector<AlbumIndex>& order = slot.ranked;
        order.resize(keys_.size());
        std::iota(order.begin(), order.end(), AlbumIndex{0});
        std::ranges::stable_sort(order, [&](AlbumIndex a, AlbumIndex b) {
            return std::is_lt(
                compare(ranking, descending, library.albums[a], library.albums[b], keys_[a], keys_[b]));
        });
        slot.ranks.resize(order.size());
        for (std::size_t place = 0; place < order.size(); ++place)
            slot.ranks[order[place]] = static_cast<std::uint32_t>(place);
    });
    return slot;
}

std::span<const std::uint32_t> AlbumKeyTable::ranks(const Library& library, Ranking ranking,
                                                    bool descending) const {
    return made_ranks(library, ranking, descending).ranks;
}

std::span<const AlbumIndex> AlbumKeyTable::ranked(const Library& library, Ranking ranking,
                                                  bool descending) const {
    return made_ranks(library, ranking, descending).ranked;
}

}  // namespace vantor
