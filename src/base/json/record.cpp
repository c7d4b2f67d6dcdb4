/*
 * Decides which position of a record's table each JSON value fills, and leaves reading the value
 * to the callback. The kind of the value picks the form: objects are matched by key or alias,
 * arrays by position alone. Missing fields show up only after the whole value was walked, so a
 * failed read may leave the record partly filled.
 */
#include "base/json/record.hpp"

#include <algorithm>
#include <bitset>

namespace vantor::json {
namespace {

using ReadField = FunctionRef<void(std::size_t, Value)>;

/// Keys mostly come in the order of the table, so the search starts at `likely`.
std::optional<std::size_t> field_index(std::span<const FieldRules> rules, std::string_view key,
                                       std::size_t likely) {
    if (likely < rules.size() && rules[likely].key == key) return likely;
    // An empty key is not searched for: fields without an alias hold an empty one, which it would
    // match.
    for (std::size_t i = 0; i < rules.size() && !key.empty(); ++i) {
        if (rules[i].key == key || rules[i].alias == key) return i;
    }
    return std::nullopt;
}

void read_object_form(Value value, std::span<const FieldRules> rules, bool last_key_wins,
                      ReadField read_field) {
    std::bitset<64> seen;
    std::size_t next = 0;
    value.members([&](std::string_view key, Value member) {
        const auto index = field_index(rules, key, next);
        // Unknown keys are ignored, though visit_value still checks their values.
        if (!index) return;
        // A key and its alias share one index, so an object that gives both counts as a repeat.
        if (seen[*index] && !last_key_wins)
            member.fail(fmt::format("duplicate field `{}`", rules[*index].key));
        seen[*index] = true;
        next = *index + 1;
        read_field(*index, member);
    });
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (rules[i].required && !seen[i]) value.fail(fmt::format("missing field `{}`", rules[i].key));
    }
}

void read_array_form(Value value, std::string_view name, std::span<const FieldRules> all_rules,
                     ReadField read_field) {
    // With three fields of which the last is object_only, the array form takes at most two
    // elements.
    const auto object_only = std::ranges::find_if(all_rules, &FieldRules::object_only);
    const auto rules = all_rules.first(static_cast<std::size_t>(object_only - all_rules.begin()));
    std::size_t count = 0;
    value.elements([&](Value element) {
        if (count == rules.size()) element.fail("trailing characters");
        read_field(count++, element);
    });
    for (const FieldRules& missing : rules.subspan(count)) {
        if (!missing.needed_in_array) continue;
        value.fail(
            fmt::format("invalid length {}, expected struct {} with {} elements", count, name, rules.size()));
    }
}

}  // namespace

void read_fields(Value value, std::string_view record_name, std::span<const FieldRules> rules,
                 bool last_key_wins, ReadField read_field) {
    switch (value.kind()) {
        case Kind::Object: return read_object_form(value, rules, last_key_wins, read_field);
        case Kind::Array: return read_array_form(value, record_name, rules, read_field);
        default: value.fail_type(fmt::format("struct {}", record_name));
    }
}

}  // namespace vantor::json
