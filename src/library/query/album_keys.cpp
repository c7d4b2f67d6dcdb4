#include "library/query/album_keys.hpp"

#include "base/text.hpp"
#include "base/unicode.hpp"
#include "library/fold_key.hpp"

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

std::vector<std::string> folded_names(const std::vector<ArtistRef>& refs) {
    std::vector<std::string> keys;
    keys.reserve(refs.size());
    for (const ArtistRef& ref : refs) keys.push_back(fold_key(ref.name));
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

std::vector<AlbumKeys> album_keys(const Library& library) {
    std::vector<AlbumKeys> keys;
    keys.reserve(library.albums.size());
    for (const Album& album : library.albums) {
        AlbumKeys& key = keys.emplace_back();
        key.title = fold_key(album.name);
        key.artist = fold_key(album.artist);
        key.labels = folded(album.labels);
        key.genres = folded(album.genres);
        if (album.release_type) key.release_type = fold_key(*album.release_type);
        if (album.catalog_num) {
            key.catalog = to_lower(*album.catalog_num);
            key.catalog_order = catalog_order(*album.catalog_num);
        }
        key.artist_names = folded_names(album.artists);
        key.collaborator_names = folded_names(album.collaborators);
        key.date = album_year(album);
    }
    return keys;
}

}  // namespace vantor
