/*
 * Learns artists from references and answers lookups by name. `add_ref` fills both tables, and the
 * other methods only read them. A name met without an id is keyed by its own fold key until a
 * reference with an id replaces that key, which is how `resolve` tells whether an id is known.
 */
#include "library/artist_tables.hpp"

#include "library/fold_key.hpp"

namespace vantor {

std::string artist_key(const ArtistRef& ref) {
    return ref.id.empty() ? fold_key(ref.name) : std::string(ref.id);
}

bool ArtistTables::add_ref(const ArtistRef& ref, bool counted) {
    const std::string_view name = trim(ref.name);
    std::string fold = fold_key(name);
    if (fold.empty()) return false;

    bool changed = false;
    auto found = by_name.find(fold);
    if (found == by_name.end()) {
        std::string key = ref.id.empty() ? fold : std::string(ref.id);
        found = by_name.emplace(std::move(fold), ArtistEntry{std::move(key), std::string(name)}).first;
        changed = true;
    } else if (!ref.id.empty() && ref.id != found->second.key) {
        // The latest id wins when one name comes with several. The old key stays in `by_key`.
        found->second.key = std::string(ref.id);
        found->second.name = name;
        changed = true;
    }

    ArtistEntry& entry = found->second;
    // Only the step from 0 to 1 is a change, since it turns `is_listed` true.
    if (counted && entry.credits++ == 0) changed = true;
    if (!by_key.contains(entry.key)) {
        by_key.emplace(entry.key, entry.name);
        changed = true;
    }
    return changed;
}

bool ArtistTables::is_listed(std::string_view fold) const {
    const auto found = by_name.find(fold);
    return found != by_name.end() && found->second.credits != 0;
}

bool ArtistTables::knows_single_name(std::string_view fold) const {
    if (contains(fold, " & ") || contains(fold, " + ") || contains(fold, ",")) return false;
    return by_name.contains(fold);
}

ArtistRef ArtistTables::resolve(std::string_view id, std::string_view name) const {
    const std::string_view trimmed = trim(name);
    if (!id.empty()) return {id, trimmed};
    const std::string fold = fold_key(trimmed);
    const auto found = by_name.find(fold);
    // A key equal to the fold key means that no id was met, so the result goes without one.
    if (found != by_name.end() && found->second.key != fold) return {found->second.key, trimmed};
    return {{}, trimmed};
}

}  // namespace vantor
