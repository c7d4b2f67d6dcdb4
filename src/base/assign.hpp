#pragma once

namespace vantor {

/// Sets `field` to `value`; whether that changed it. For setters that signal only on a change.
template <typename T>
bool assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace vantor
