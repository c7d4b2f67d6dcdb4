#pragma once

#include <span>
#include <string>
#include <string_view>

// The six families the interface is set in, each the first installed face of a list of preferred
// ones. A stack is resolved once per process; a face installed later is seen after a restart.

namespace vantor::ui {

/// Compact is the narrow face of the track rows' small buttons; Heading the face of the titles that
/// keep one face whatever the others are.
enum class FontStack { Text, Monospace, Display, Serif, Compact, Heading };

/// The first candidate that is installed under exactly that name, else `fallback`.
std::string_view resolve_font_family(std::span<const std::string_view> candidates, std::string_view fallback,
                                     std::span<const std::string> installed);

/// Resolves every stack not yet resolved, in the order monospace, text, display, serif, compact,
/// heading.
void resolve_font_stacks(std::span<const std::string> installed);

/// Whether every stack is resolved, so that the installed families need not be listed again.
bool font_stacks_resolved();

/// The resolved family, or the stack's fallback before resolution. Safe from any thread.
std::string_view font_family(FontStack stack);

}  // namespace vantor::ui
