#pragma once

#include <fmt/core.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace vantor {

/// Writes "<program>: <text>" as one line to standard error. Never give it a URL or a secret.
inline void log_line(std::string_view program, std::string_view text) {
    const std::string line = fmt::format("{}: {}\n", program, text);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

/// For failures that have no place on the screen.
template <class... Args>
void log_error(fmt::format_string<Args...> text, Args&&... args) {
    log_line("vantor", fmt::format(text, std::forward<Args>(args)...));
}

}  // namespace vantor
