/*
 * Takes an enumeration's name from a plain string or from the sole key of an object, and fails on
 * an empty object or a second member.
 */
#include "base/json/codec.hpp"

namespace vantor::json {

std::string_view read_variant_name(Value value) {
    if (value.kind() != Kind::Object) return value.string();

    std::optional<std::string_view> name;
    value.members([&](std::string_view key, Value member) {
        if (name) member.fail("expected an object with one member");
        if (!member.take_null()) member.fail_type("null");
        name = key;
    });
    if (!name) value.fail("expected an object with one member");
    return *name;
}

}  // namespace vantor::json
