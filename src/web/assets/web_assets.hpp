#pragma once

#include <span>
#include <string_view>

namespace vantor::web {

/// One file of the browser player, built into the program and served below "/static/".
struct WebAsset {
    /// Relative, without a leading "/": "js/login.js".
    std::string_view path;
    std::string_view content_type;
    std::string_view bytes;
};

/// Every embedded file, in path order. Constant for the life of the process.
std::span<const WebAsset> web_assets();

/// The file at exactly this path: no case folding, no normalising, so "../" never matches.
inline const WebAsset* find_asset(std::string_view path) {
    for (const WebAsset& asset : web_assets()) {
        if (asset.path == path) return &asset;
    }
    return nullptr;
}

}  // namespace vantor::web
