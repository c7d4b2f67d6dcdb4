#pragma once

#include <string_view>

// The words that name this computer and its parts. The Mac keeps its own; elsewhere the texts say
// what is true there, as "cmd" becomes Ctrl.

namespace vantor::system_words {

#ifdef __APPLE__
/// "this Mac": where offline audio is kept.
inline constexpr std::string_view this_computer = "this Mac";
/// "Kept on Mac", "Remove from Mac": the short form of the same.
inline constexpr std::string_view computer = "Mac";
inline constexpr std::string_view reveal_file = "Reveal in Finder";
inline constexpr std::string_view status_item = "macOS Menu Bar Controller";
inline constexpr std::string_view status_item_place = "the menu bar";
/// Where the server password is kept, as the system names it.
inline constexpr std::string_view password_store = "Keychain";
#else
inline constexpr std::string_view this_computer = "this computer";
inline constexpr std::string_view computer = "this computer";
inline constexpr std::string_view reveal_file = "Show in File Manager";
inline constexpr std::string_view status_item = "Tray Controller";
inline constexpr std::string_view status_item_place = "the system tray";
inline constexpr std::string_view password_store = "system keyring";
#endif

}  // namespace vantor::system_words
