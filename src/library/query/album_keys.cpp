#include "library/query/album_keys.hpp"

#include "base/text.hpp"
#include "base/unicode.hpp"
#include "library/fold_key.hpp"

#include <algorithm>
#include <compare>
#include <numeric>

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

std::vector<std::string> folded(const std::vector<std::string>& texts) {
    std::vector<std::string> keys;
    keys.reserve(texts.size());
    for (const std::string& text : texts) keys.push_back(fold_key(text));
    return keys;
}

/// A name written as the credit is, as most are, folds as the credit did.
std::vector<std::string> folded_names(const std::vector<ArtistRef>& refs, const Album& album,
                                      std::string_view folded_credit) {
    std::vector<std::string> keys;
    keys.reserve(refs.size());
    for (const ArtistRef& ref : refs)
        keys.push_back(ref.name == album.artist ? std::string(folded_credit) : fold_key(ref.name));
    return keys;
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
template <class T>
std::weak_ordering present_first(const std::optional<T>& a, const std::optional<T>& b, bool descending) {
    if (a && b) return in_direction(*a, *b, descending);
    return b.has_value() <=> a.has_value();
}

std::optional<std::string_view> first_of(const std::vector<std::string>& values) {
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

AlbumKeyTable::AlbumKeyTable(const Library& library) {
    keys_.reserve(library.albums.size());
    for (AlbumIndex position = 0; position < library.albums.size(); ++position) {
        const Album& album = library.albums[position];
        AlbumKeys& key = keys_.emplace_back();
        key.title = fold_key(album.name);
        key.artist = fold_key(album.artist);
        key.labels = folded(album.labels);
        key.genres = folded(album.genres);
        if (album.release_type) key.release_type = fold_key(*album.release_type);
        if (album.catalog_num) {
            key.catalog = to_lower(*album.catalog_num);
            key.catalog_order = catalog_order(*album.catalog_num);
        }
        key.artist_names = folded_names(album.artists, album, key.artist);
        key.collaborator_names = folded_names(album.collaborators, album, key.artist);
        key.date = album_year(album);

        for (const std::string& genre : key.genres) file(by_genre_[genre], position);
        if (key.release_type) file(by_release_type_[*key.release_type], position);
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
