#pragma once

#include <QString>

#include <string_view>

namespace vantor {

/// Our UTF-8 text as Qt's.
inline QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace vantor
