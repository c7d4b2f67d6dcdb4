/*
 * Settles which font family each stack uses and answers lookups from then on.
 * resolve_font_stacks() compares the candidate lists with the installed names and stores one
 * number per stack in an array of atomics; font_family() turns that number back into a name
 * without a lock. The names themselves are constants, so a view returned by font_family() stays
 * valid for the whole run.
 */
#include "ui/theme/font_stacks.hpp"

#include <algorithm>
#include <array>
#include <atomic>

namespace vantor::ui {
namespace {

// Each list starts with the faces the design was drawn in; after them come the nearest faces that
// a Linux desktop carries, so that the look holds where the first ones are missing.
constexpr std::array<std::string_view, 6> text_candidates = {
    "SF Pro Text", "Helvetica Neue", "Helvetica", "Inter", "DejaVu Sans", "Liberation Sans"};
constexpr std::array<std::string_view, 8> monospace_candidates = {
    "MonoLisa Nerd Font", "MonoLisa",         "PT Mono",        "Inconsolata", "Menlo",
    "JetBrains Mono",     "DejaVu Sans Mono", "Liberation Mono"};
constexpr std::array<std::string_view, 7> display_candidates = {
    "SF Pro Display", "Helvetica Neue", "Helvetica",      "Inter Display",
    "Inter",          "DejaVu Sans",    "Liberation Sans"};
constexpr std::array<std::string_view, 6> serif_candidates = {"Charter", "Hoefler Text", "Baskerville",
                                                              "Georgia", "Charis SIL",   "DejaVu Serif"};
// The one face that some titles keep whatever the text and display faces are.
constexpr std::array<std::string_view, 6> heading_candidates = {
    "Helvetica Neue", "Helvetica", "Inter Display", "Inter", "DejaVu Sans", "Liberation Sans"};
constexpr std::array<std::string_view, 7> compact_candidates = {
    "SF Compact Text", "SF Pro Text", "Helvetica Neue", "Helvetica",
    "Inter",           "DejaVu Sans", "Liberation Sans"};

// The span only points at one of the arrays above, which have static storage; a list with a
// shorter life would leave it dangling.
struct Stack {
    std::span<const std::string_view> candidates;
    std::string_view fallback;
};

// Indexed by the value of FontStack, so the order is that of the enum, with compact before
// heading, and not that of the lists above.
constexpr std::array<Stack, 6> stacks = {{
    {text_candidates, "Helvetica Neue"},
    {monospace_candidates, "Menlo"},
    {display_candidates, "Helvetica Neue"},
    {serif_candidates, "Georgia"},
    {compact_candidates, "Helvetica Neue"},
    {heading_candidates, "Helvetica Neue"},
}};

// Resolution is a one-time write per stack: the candidate's position, or the fallback's mark.
constexpr int unresolved = -2, fell_back = -1;
// Every stack needs its own `unresolved` here: an element left out would start at 0, which reads
// as the first candidate already found.
std::array<std::atomic<int>, stacks.size()> resolved = {unresolved, unresolved, unresolved,
                                                        unresolved, unresolved, unresolved};

}  // namespace

std::string_view resolve_font_family(std::span<const std::string_view> candidates, std::string_view fallback,
                                     std::span<const std::string> installed) {
    for (const std::string_view candidate : candidates) {
        // The view returned is the candidate's, never one into `installed`, so the list of
        // installed names may be freed afterwards.
        if (std::find(installed.begin(), installed.end(), candidate) != installed.end()) return candidate;
    }
    return fallback;
}

void resolve_font_stacks(std::span<const std::string> installed) {
    for (const FontStack stack : {FontStack::Monospace, FontStack::Text, FontStack::Display, FontStack::Serif,
                                  FontStack::Compact, FontStack::Heading}) {
        const auto index = static_cast<std::size_t>(stack);
        // A stack keeps its first answer. That holds for an empty `installed` too: it settles
        // every open stack on its fallback name, and later calls pass over it.
        if (resolved[index].load(std::memory_order_acquire) != unresolved) continue;
        const Stack& spec = stacks[index];
        const std::string_view family = resolve_font_family(spec.candidates, spec.fallback, installed);
        // Turns the name back into a position. With nothing installed the text stack falls back to
        // "Helvetica Neue", which is also its candidate 1, so 1 is stored; font_family() gives the
        // same name either way.
        const auto at = std::find(spec.candidates.begin(), spec.candidates.end(), family);
        const int found =
            at == spec.candidates.end() ? fell_back : static_cast<int>(at - spec.candidates.begin());
        int expected = unresolved;
        // Writes only if the stack is still unresolved. If another thread got there after the load
        // above, its answer stands and this one is dropped, so a resolved family never changes.
        resolved[index].compare_exchange_strong(expected, found, std::memory_order_acq_rel);
    }
}

bool font_stacks_resolved() {
    return std::ranges::none_of(resolved, [](const std::atomic<int>& found) {
        return found.load(std::memory_order_acquire) == unresolved;
    });
}

std::string_view font_family(FontStack stack) {
    const auto index = static_cast<std::size_t>(stack);
    const int found = resolved[index].load(std::memory_order_acquire);
    // Both marks are negative, so an unresolved stack and one that fell back give the fallback
    // alike.
    return found >= 0 ? stacks[index].candidates[static_cast<std::size_t>(found)] : stacks[index].fallback;
}

}  // namespace vantor::ui
