#pragma once

#include "base/json/codec.hpp"

#include <span>
#include <tuple>

namespace vantor::json {

/// What the reader and the writer know of a field apart from its type.
struct FieldRules {
    std::string_view key;
    std::string_view alias;
    bool required = false;
    bool needed_in_array = false;
    bool omit_empty = false;
    bool tolerant = false;
    bool object_only = false;
};

/// One key of a record and the member that it fills. Made by `required` and `defaulted`.
template <class Record, class T, class C = Codec<T>>
struct Field {
    FieldRules rules;
    T Record::*member;

    /// A second key to read the field from.
    constexpr Field alias(std::string_view key) const { return changed(&FieldRules::alias, key); }

    /// The array form may not end before this field, though the object form may leave it out.
    constexpr Field needed_in_array() const { return changed(&FieldRules::needed_in_array, true); }

    /// Not written when it is an absent optional, an empty container or false.
    constexpr Field omit_empty() const { return changed(&FieldRules::omit_empty, true); }

    /// Read only from the object form: the array form, written before the field was, ends before
    /// it. Such fields come last.
    constexpr Field object_only() const { return changed(&FieldRules::object_only, true); }

    /// A well-formed value that does not fit leaves the default, and the read goes on.
    constexpr Field tolerant() const { return changed(&FieldRules::tolerant, true); }

    /// Read and written by `Other`, which has the two functions of a `Codec`.
    template <class Other>
    constexpr Field<Record, T, Other> with() const {
        return {rules, member};
    }

    void read(Value value, Record& record) const {
        if (!rules.tolerant) return C::read(value, record.*member);
        if constexpr (std::is_default_constructible_v<T>) {
            if (T item{}; read_document(value.raw(), [&](Value root) { C::read(root, item); })) {
                record.*member = std::move(item);
            }
        }
    }

    void write(Writer& writer, const Record& record) const {
        if (rules.omit_empty && is_empty(record.*member)) return;
        writer.key(rules.key);
        if constexpr (std::same_as<C, Codec<T>>) {
            json::write(writer, record.*member);
        } else {
            C::write(writer, record.*member);
        }
    }

  private:
    template <class Rule>
    constexpr Field changed(Rule FieldRules::*rule, Rule value) const {
        Field field = *this;
        field.rules.*rule = value;
        return field;
    }

    static bool is_empty(const T& item) {
        if constexpr (requires { item.empty(); }) {
            return item.empty();
        } else if constexpr (std::is_constructible_v<bool, const T&>) {
            return !static_cast<bool>(item);
        }
        return false;
    }
};

/// A key that must be there.
template <class Record, class T>
constexpr Field<Record, T> required(std::string_view key, T Record::*member) {
    return {{.key = key, .required = true, .needed_in_array = true}, member};
}

/// A key that may be missing, which leaves the member at its default.
template <class Record, class T>
constexpr Field<Record, T> defaulted(std::string_view key, T Record::*member) {
    return {{.key = key}, member};
}

/// Matches the members of an object, or the elements of an array, to `rules`, and calls `read_field`
/// with the position of each. Enforces the required keys and, unless `last_key_wins`, refuses repeats.
void read_fields(Value value, std::string_view record_name, std::span<const FieldRules> rules,
                 bool last_key_wins, FunctionRef<void(std::size_t, Value)> read_field);

/// A record's fields in written order. It is read from an object, or from an array in that order.
template <class... Fields>
struct Table {
    static_assert(sizeof...(Fields) <= 64, "the reader notes the keys it has seen in one word");

    std::string_view name;
    std::tuple<Fields...> fields;
    std::array<FieldRules, sizeof...(Fields)> rules;
    bool repeats_allowed = false;

    /// A repeated key replaces the earlier value instead of failing the record.
    constexpr Table last_key_wins() const { return {name, fields, rules, true}; }

    template <class Record>
    void read(Value value, Record& record) const {
        read_fields(value, name, rules, repeats_allowed, [&](std::size_t wanted, Value member) {
            std::apply(
                [&](const auto&... field) {
                    std::size_t position = 0;
                    static_cast<void>(((position++ == wanted && (field.read(member, record), true)) || ...));
                },
                fields);
        });
    }

    /// The members without their braces, for a caller that adds its own.
    template <class Record>
    void write_members(Writer& writer, const Record& record) const {
        std::apply([&](const auto&... field) { (field.write(writer, record), ...); }, fields);
    }

    template <class Record>
    void write(Writer& writer, const Record& record) const {
        writer.begin_object();
        write_members(writer, record);
        writer.end_object();
    }
};

/// `name` stands for the record in error texts.
template <class... Fields>
constexpr Table<Fields...> fields(std::string_view name, Fields... each) {
    return {name, {each...}, {each.rules...}};
}

template <class T>
    requires requires { json_fields(Tag<T>{}); }
struct Codec<T> {
    static constexpr auto table = json_fields(Tag<T>{});

    static void read(Value value, T& out) { table.read(value, out); }
    static void write(Writer& writer, const T& record) { table.write(writer, record); }
};

}  // namespace vantor::json
