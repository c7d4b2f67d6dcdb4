#pragma once

#include "base/compact_text.hpp"
#include "base/json.hpp"

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vantor {

/// How a `SharingScope` hashes its values: `std::hash` unless specialised. A specialisation that
/// also hashes other keys (a text's view) names `is_transparent`.
template <class T>
struct SharingHash {
    std::size_t operator()(const T& value) const { return std::hash<T>{}(value); }
};

template <>
struct SharingHash<std::string> {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

template <class T>
class SharingScope;

/// An optional value that is never changed in place, so that copies share it: a copy takes the room
/// of one pointer and bumps a count, where a `std::optional<std::string>` takes forty bytes and a
/// copy of the text. Meant for the values that many records repeat, such as an album's id and name
/// in each of its tracks: values made while a `SharingScope` is open on the thread share one copy
/// with every equal value made there. Reads and converts as `std::optional<T>` does, and compares
/// with another, with a value and with `std::nullopt`; a new value is assigned whole. Copies may
/// be read and dropped on any thread.
template <class T>
class Shared {
  public:
    Shared() = default;
    Shared(std::nullopt_t) {}
    Shared(T value);
    template <class From>
        requires(!std::same_as<std::remove_cvref_t<From>, T> &&
                 !std::same_as<std::remove_cvref_t<From>, Shared> &&
                 !std::same_as<std::remove_cvref_t<From>, std::nullopt_t> &&
                 !std::same_as<std::remove_cvref_t<From>, std::optional<T>> &&
                 std::constructible_from<T, From &&>)
    Shared(From&& value) : Shared(T(std::forward<From>(value))) {}
    Shared(const std::optional<T>& value) : Shared(value ? Shared(*value) : Shared()) {}

    Shared(const Shared& other) noexcept : block_(other.block_) {
        if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    Shared(Shared&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    Shared& operator=(Shared other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~Shared() { release(); }

    bool has_value() const { return block_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return block_->value; }
    const T* operator->() const { return &block_->value; }
    const T& value() const {
        if (!block_) throw std::bad_optional_access();
        return block_->value;
    }
    template <class Absent>
    T value_or(Absent&& absent) const {
        return block_ ? block_->value : T(std::forward<Absent>(absent));
    }
    void reset() { *this = Shared(); }

    operator std::optional<T>() const { return block_ ? std::optional<T>(block_->value) : std::nullopt; }
    operator std::optional<std::string_view>() const
        requires std::same_as<T, std::string>
    {
        return block_ ? std::optional<std::string_view>(block_->value) : std::nullopt;
    }

    /// True when both are one copy, as values shared in one scope are.
    bool shares_with(const Shared& other) const { return block_ == other.block_; }

    // Templates, so that nothing compared is first made into one of these.
    template <class Other>
        requires std::same_as<Other, Shared>
    friend bool operator==(const Shared& a, const Other& b) {
        return a.block_ == b.block_ || (a.block_ && b.block_ && a.block_->value == b.block_->value);
    }
    friend bool operator==(const Shared& a, std::nullopt_t) { return !a; }
    friend bool operator==(const Shared& a, const T& b)
        requires(!std::same_as<T, std::string>)
    {
        return a && *a == b;
    }
    friend bool operator==(const Shared& a, std::string_view b)
        requires std::same_as<T, std::string>
    {
        return a && *a == b;
    }

  private:
    friend class SharingScope<T>;

    struct Block {
        std::atomic<std::size_t> refs;
        const T value;
    };

    explicit Shared(Block* block) : block_(block) {}

    void release() {
        if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
        block_ = nullptr;
    }

    Block* block_ = nullptr;
};

/// While it lives, the values of type `T` made on its thread that are equal share one copy. Scopes
/// nest; the innermost serves. Open one around the reading of many records, and close it when they
/// are read: what it holds beyond the records' own copies is its table.
template <class T>
class SharingScope {
  public:
    SharingScope() : outer_(std::exchange(current_, this)) {}
    ~SharingScope() { current_ = outer_; }
    SharingScope(const SharingScope&) = delete;
    SharingScope& operator=(const SharingScope&) = delete;

    static SharingScope* current() { return current_; }

    /// The copy of `key` that this scope holds, if it holds one.
    template <class Key>
    std::optional<Shared<T>> find(const Key& key) const {
        const auto found = values_.find(key);
        return found != values_.end() ? std::optional<Shared<T>>(*found) : std::nullopt;
    }

    /// The copy of `key` that this scope holds, made from it when it holds none yet.
    template <class Key>
    Shared<T> share(Key&& key) {
        if (const auto found = values_.find(key); found != values_.end()) return *found;
        Shared<T> made(new typename Shared<T>::Block{1, T(std::forward<Key>(key))});
        values_.insert(made);
        return made;
    }

  private:
    struct Hash : SharingHash<T> {
        using is_transparent = void;
        using SharingHash<T>::operator();
        // A template, so that a key is never taken for a value made from it.
        template <class Value>
            requires std::same_as<Value, Shared<T>>
        std::size_t operator()(const Value& value) const {
            return SharingHash<T>::operator()(*value);
        }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(const Shared<T>& a, const Shared<T>& b) const { return *a == *b; }
        template <class Key>
        bool operator()(const Key& key, const Shared<T>& value) const {
            return *value == key;
        }
        template <class Key>
        bool operator()(const Shared<T>& value, const Key& key) const {
            return *value == key;
        }
    };

    // The table's own nodes come from a few large blocks, freed together: scattered among the
    // records read meanwhile, they would leave the heap full of small holes.
    std::pmr::monotonic_buffer_resource table_memory_;
    std::pmr::unordered_set<Shared<T>, Hash, Equal> values_{&table_memory_};
    SharingScope* outer_;
    static inline thread_local SharingScope* current_ = nullptr;
};

template <class T>
Shared<T>::Shared(T value) {
    if (SharingScope<T>* scope = SharingScope<T>::current()) {
        *this = scope->share(std::move(value));
    } else {
        block_ = new Block{1, std::move(value)};
    }
}

/// A text that copies share; see `Shared`.
using SharedText = Shared<std::string>;

/// `text` as a `SharedText`: where a scope is open, looked up by its view, so that a repeated text
/// allocates nothing.
inline SharedText share_text(std::string_view text) {
    if (SharingScope<std::string>* scope = SharingScope<std::string>::current()) return scope->share(text);
    return SharedText(std::string(text));
}

/// A text that copies share, never absent, read as a `const std::string`: the room of one pointer,
/// where a `std::string` takes thirty-two bytes and, past fifteen, a block of its own. For the texts
/// that many records repeat, such as the artist of each track of an album; see `Shared`. An empty
/// text takes no copy at all.
class SharedString {
  public:
    SharedString() = default;
    SharedString(std::string text) {
        if (!text.empty()) text_ = SharedText(std::move(text));
    }
    SharedString(std::string_view text) {
        if (!text.empty()) text_ = share_text(text);
    }
    SharedString(const char* text) : SharedString(std::string_view(text)) {}

    const std::string& str() const { return text_ ? *text_ : none(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }

    bool empty() const { return !text_; }
    std::size_t size() const { return str().size(); }
    const char* data() const { return str().data(); }
    const char* c_str() const { return str().c_str(); }
    auto begin() const { return str().begin(); }
    auto end() const { return str().end(); }
    char operator[](std::size_t index) const { return str()[index]; }
    char front() const { return str().front(); }
    char back() const { return str().back(); }

    bool shares_with(const SharedString& other) const { return text_.shares_with(other.text_); }

    // Templates, so that nothing compared is first made into one of these.
    template <class Other>
        requires std::same_as<Other, SharedString>
    friend bool operator==(const SharedString& a, const Other& b) {
        return a.text_ == b.text_ || a.str() == b.str();
    }
    template <class Other>
        requires(std::convertible_to<const Other&, std::string_view> && !std::same_as<Other, SharedString>)
    friend bool operator==(const SharedString& a, const Other& b) {
        return a.str() == std::string_view(b);
    }
    friend std::string operator+(const SharedString& a, std::string_view b) {
        return std::string(a.str()).append(b);
    }
    friend std::string operator+(std::string_view a, const SharedString& b) {
        return std::string(a).append(b.str());
    }

  private:
    static const std::string& none() {
        static const std::string empty;
        return empty;
    }

    SharedText text_;
};

/// An optional path text kept as its folder, which copies share (see `Shared`), and its own last
/// part: the files of one folder, such as the tracks of an album, hold their folder once. Takes the
/// room of two pointers, where a `std::optional<std::string>` takes forty bytes and a block besides.
/// Reads, compares and converts as that optional does, but that `*` gives the path by value.
class SharedPath {
  public:
    SharedPath() = default;
    SharedPath(std::nullopt_t) {}
    SharedPath(std::string_view path) {
        const std::size_t cut = path.find_last_of('/') + 1;  // 0 without a folder
        folder_ = SharedString(path.substr(0, cut));
        name_ = PackedText(path.substr(cut));
    }
    SharedPath(const std::string& path) : SharedPath(std::string_view(path)) {}
    SharedPath(const char* path) : SharedPath(std::string_view(path)) {}
    SharedPath(const std::optional<std::string>& path)
        : SharedPath(path ? SharedPath(*path) : SharedPath()) {}

    bool has_value() const { return name_.has_value(); }
    explicit operator bool() const { return has_value(); }
    /// The whole path; empty when absent.
    std::string operator*() const { return folder_ + name_.view(); }
    std::string value_or(std::string_view absent) const { return has_value() ? **this : std::string(absent); }
    void reset() { *this = SharedPath(); }

    operator std::optional<std::string>() const {
        return has_value() ? std::optional<std::string>(**this) : std::nullopt;
    }

    /// Up to and with its last slash; empty when it has none.
    std::string_view folder() const { return folder_; }
    /// What follows the folder.
    std::string_view name() const { return name_.view(); }
    bool shares_folder_with(const SharedPath& other) const { return folder_.shares_with(other.folder_); }

    friend bool operator==(const SharedPath& a, const SharedPath& b) {
        // Equal paths are cut alike.
        return a.has_value() == b.has_value() && a.folder() == b.folder() && a.name() == b.name();
    }
    friend bool operator==(const SharedPath& a, std::nullopt_t) { return !a; }
    template <class Text>
        requires std::convertible_to<const Text&, std::string_view>
    friend bool operator==(const SharedPath& a, const Text& b) {
        return a && a.is(b);
    }
    friend bool operator==(const SharedPath& a, const std::optional<std::string>& b) {
        return a.has_value() == b.has_value() && (!b || a.is(*b));
    }

  private:
    bool is(std::string_view path) const {
        const std::string_view folder = folder_;
        return path.size() == folder.size() + name_.view().size() && path.starts_with(folder) &&
               path.ends_with(name_.view());
    }

    SharedString folder_;
    PackedText name_;
};

/// A list that copies share, read as a `const std::vector<T>`; see `Shared`. An empty list takes no
/// copy at all.
template <class T>
class SharedList {
  public:
    SharedList() = default;
    SharedList(std::vector<T> items) {
        if (items.empty()) return;
        SharingScope<std::vector<T>>* scope = SharingScope<std::vector<T>>::current();
        if (scope == nullptr) {
            items_ = Shared<std::vector<T>>(std::move(items));
            return;
        }
        if (std::optional<Shared<std::vector<T>>> met = scope->find(items)) {
            items_ = std::move(*met);
            // A list met before is dropped last item first, so that texts it made in a `TextRoom`
            // go back into the room rather than leave holes in its page.
            while (!items.empty()) items.pop_back();
        } else {
            items_ = scope->share(std::move(items));
        }
    }
    SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

    const std::vector<T>& items() const { return items_ ? *items_ : none(); }
    operator const std::vector<T>&() const { return items(); }
    operator std::span<const T>() const { return items(); }

    bool empty() const { return !items_; }
    std::size_t size() const { return items().size(); }
    const T* begin() const { return items().data(); }
    const T* end() const { return items().data() + size(); }
    const T* data() const { return items().data(); }
    const T& operator[](std::size_t index) const { return items()[index]; }
    const T& front() const { return items().front(); }
    const T& back() const { return items().back(); }

    bool shares_with(const SharedList& other) const { return items_.shares_with(other.items_); }

    friend bool operator==(const SharedList& a, const SharedList& b) { return a.items_ == b.items_; }
    friend bool operator==(const SharedList& a, const std::vector<T>& b) { return a.items() == b; }

  private:
    static const std::vector<T>& none() {
        static const std::vector<T> empty;
        return empty;
    }

    Shared<std::vector<T>> items_;
};

namespace json {

template <>
struct Codec<SharedText> {
    static void read(Value value, SharedText& out) {
        if (value.take_null()) {
            out.reset();
        } else {
            out = share_text(value.string());
        }
    }
    static void write(Writer& writer, const SharedText& value) {
        value ? json::write(writer, *value) : writer.null();
    }
};

template <>
struct Codec<SharedString> {
    static void read(Value value, SharedString& out) { out = SharedString(value.string()); }
    static void write(Writer& writer, const SharedString& value) { json::write(writer, value.str()); }
};

template <>
struct Codec<SharedPath> {
    static void read(Value value, SharedPath& out) {
        out.reset();
        if (!value.take_null()) out = SharedPath(value.string());
    }
    static void write(Writer& writer, const SharedPath& path) { path ? writer.string(*path) : writer.null(); }
};

template <class T>
struct Codec<SharedList<T>> {
    static void read(Value value, SharedList<T>& out) {
        std::vector<T> items;
        json::read(value, items);
        out = SharedList<T>(std::move(items));
    }
    static void write(Writer& writer, const SharedList<T>& list) { json::write(writer, list.items()); }
};

}  // namespace json

}  // namespace vantor
