#pragma once

#include <fmt/core.h>
#include <tl/expected.hpp>

#include <string>
#include <utility>

namespace vantor {

/// A value, or the reason why there is none: by default a text fit to show to the user.
template <class T, class E = std::string>
using Result = tl::expected<T, E>;

/// The failure of a `Result` whose error is a text.
template <class... Args>
[[nodiscard]] tl::unexpected<std::string> fail(fmt::format_string<Args...> text, Args&&... args) {
    return tl::unexpected(fmt::format(text, std::forward<Args>(args)...));
}

/// A failure with an error that is already made, such as another result's.
template <class E>
[[nodiscard]] tl::unexpected<std::decay_t<E>> fail_with(E&& error) {
    return tl::unexpected<std::decay_t<E>>(std::forward<E>(error));
}

}  // namespace vantor
