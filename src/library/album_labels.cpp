/*
 * Turns the library's label index, which leads from key to albums, into a table from album to keys
 * by a counting sort: count, sum, then fill. Both passes over the index must meet its keys in the
 * same order, since a key's number is its place there. The table views the library's keys and
 * points at its label texts, so it must not outlive them.
 */
#include "library/album_labels.hpp"

#include "library/fold_key.hpp"

namespace vantor {

AlbumLabels::AlbumLabels(const Library& library) {
    const std::size_t albums = library.albums.size();
    keys_.reserve(library.by_label->size());
    starts_.assign(albums + 1, 0);
    for (const auto& [key, indices] : *library.by_label) {
        keys_.push_back(key);
        for (const AlbumIndex index : indices) ++starts_[index + 1];
    }
    // Counts become starts: albums with 2, 0 and 1 keys give 0, 2, 2, 3, the second album's range
    // being empty.
    for (std::size_t i = 0; i < albums; ++i) starts_[i + 1] += starts_[i];
    filed_.resize(starts_[albums]);
    std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
    for (std::uint32_t key = 0; const auto& [text, indices] : *library.by_label) {
        for (const AlbumIndex index : indices) filed_[next[index]++].key = key;
        ++key;
    }
    // An album of one label needs no folding; others match their texts to their keys.
    std::vector<std::string> folds;
    for (AlbumIndex index = 0; index < albums; ++index) {
        const std::vector<std::string>& texts = library.albums[index].labels;
        const std::span<Filed> filed(filed_.data() + starts_[index], filed_.data() + starts_[index + 1]);
        if (filed.size() == 1 && texts.size() == 1) {
            filed.front().texts = 1;
            filed.front().first = &texts.front();
            continue;
        }
        folds.clear();
        for (const std::string& text : texts) folds.push_back(fold_key(text));
        for (Filed& each : filed) {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                if (folds[i] != keys_[each.key]) continue;
                // Texts are tried in the album's order, so the first match stays.
                if (each.first == nullptr) each.first = &texts[i];
                ++each.texts;
            }
        }
    }
}

}  // namespace vantor
