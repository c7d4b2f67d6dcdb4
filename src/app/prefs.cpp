/*
 * Turns the preferences into JSON text and back, and moves that text to and from disk. Loading
 * runs from `load_prefs` through `prefs_from_text` to the field table in the header, which calls
 * the colour scheme codec here; saving takes the reverse path through `prefs_text`. Problems end
 * in this layer: a load falls back to defaults and a save logs, so callers get no error from
 * either.
 */
#include "app/prefs.hpp"

#include "app/eq_presets.hpp"
#include "base/log.hpp"
#include "base/paths.hpp"

#include <algorithm>

namespace vantor::json {
namespace {

// Indexed by the enum's value in both directions, so the order must match `ColorScheme`: "nord" at
// index 3 is `ColorScheme::Nord`. A name put in the middle would change what the later ones mean.
constexpr std::array scheme_names{"plaindark",  "monokai",      "dracula",
                                  "nord",       "gruvboxdark",  "solarizeddark",
                                  "plainlight", "gruvboxlight", "solarizedlight"};

constexpr std::array older_dark_names{"ice",      "ink",      "acid",     "null",       "diode",  "ghost",
                                      "shell",    "steel",    "tokyo",    "vinyl",      "carbon", "chrome",
                                      "cobalt",   "raster",   "signal",   "vector",     "vesper", "lacquer",
                                      "darkroom", "monolith", "phosphor", "ultraviolet"};

constexpr std::array older_light_names{"bone",   "zine",   "chalk",    "paper",     "swiss",     "matcha",
                                       "studio", "vellum", "concrete", "newsprint", "terracotta"};

bool listed(std::span<const char* const> names, std::string_view name) {
    return std::ranges::find(names, name) != names.end();
}

}  // namespace

std::optional<ColorScheme> Codec<ColorScheme>::from_name(std::string_view name) {
    for (std::size_t i = 0; i < scheme_names.size(); ++i) {
        if (name == scheme_names[i]) return static_cast<ColorScheme>(i);
    }
    if (listed(older_dark_names, name)) return ColorScheme::PlainDark;
    if (listed(older_light_names, name)) return ColorScheme::PlainLight;
    return std::nullopt;
}

void Codec<ColorScheme>::read(Value value, ColorScheme& out) {
    const std::string_view name = read_variant_name(value);
    const auto known = from_name(name);
    // The dereference below relies on `fail` not returning.
    if (!known) value.fail(fmt::format("unknown variant `{}`", name));
    out = *known;
}

void Codec<ColorScheme>::write(Writer& writer, ColorScheme scheme) {
    writer.string(scheme_names.at(static_cast<std::size_t>(scheme)));
}

}  // namespace vantor::json

namespace vantor {

std::optional<std::uint32_t> Prefs::selected_library(std::string_view account_key) const {
    // An empty key gives none even if the map holds an entry under it.
    if (account_key.empty()) return std::nullopt;
    const auto found = selected_libraries.find(std::string(account_key));
    if (found == selected_libraries.end()) return std::nullopt;
    return found->second;
}

Path prefs_path() {
    return support_folder() / "prefs.json";
}

Result<Prefs> prefs_from_text(std::string_view text) {
    auto prefs = json::parse<Prefs>(text);
    if (prefs) adopt_preset_preamp(prefs->eq);
    return prefs;
}

std::string prefs_text(const Prefs& prefs) {
    return json::to_text(prefs, json::Layout::Pretty);
}

Prefs load_prefs(const Path& path) {
    const auto bytes = read_file(path);
    if (!bytes) return {};
    auto prefs = prefs_from_text(*bytes);
    if (prefs) return *std::move(prefs);
    // Only a file that was read but didn't parse gets here. The copy is made before the defaults
    // are returned, because the next save to this path would replace the user's text.
    backup_unreadable_file(path);
    return {};
}

void save_prefs(const Path& path, const Prefs& prefs) {
    if (const auto saved = save_file(path, prefs_text(prefs)); !saved) {
        log_error("couldn't save {}: {}", path_text(path), saved.error());
    }
}

}  // namespace vantor
