#include "base/compact_optional.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <vector>

// Optional numbers in the room of the number: they must read, compare and travel as the optional
// they replace, for every number a reply or a file can hold.

namespace vantor {
namespace {

template <class T>
void expect_reads_as_optional(const std::vector<std::optional<T>>& values, const T& absent) {
    for (const auto& a : values) {
        const CompactOptional<T> compact = a;
        EXPECT_EQ(compact.has_value(), a.has_value());
        EXPECT_EQ(std::optional<T>(compact), a);
        EXPECT_EQ(compact.value_or(absent), a.value_or(absent));
        EXPECT_EQ(compact == std::nullopt, a == std::nullopt);
        for (const auto& b : values) {
            const CompactOptional<T> other = b;
            EXPECT_EQ(compact == other, a == b);
            EXPECT_EQ(compact < other, a < b);
            EXPECT_EQ(compact > other, a > b);
            EXPECT_EQ(compact == b, a == b);
            if (b) {
                EXPECT_EQ(compact < *b, a < *b);
            }
        }
    }
    EXPECT_THROW((void)CompactOptional<T>().value(), std::bad_optional_access);
    static_assert(sizeof(CompactOptional<T>) == sizeof(T));
}

TEST(CompactOptional, ComparesAndOrdersAsTheOptionalItReplaces) {
    using Number = std::uint32_t;
    constexpr Number largest = std::numeric_limits<Number>::max() - 1;
    expect_reads_as_optional<Number>({std::nullopt, 0, 1, 7, largest}, 3);
    static_assert(sizeof(CompactOptional<float>) == sizeof(float));
    // A view of nothing and an empty one are texts, not their absence.
    using View = std::string_view;
    expect_reads_as_optional<View>({std::nullopt, View(), View(""), View("a"), View("b")}, "none");
    EXPECT_TRUE(CompactOptional<View>(View()).has_value());
}

TEST(CompactOptional, EveryNumberAFileCanHoldReadsBackAsItWas) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> written;  // none where the reader refuses it
    };
    // The largest value of the type stands for none: a file or reply holding it is refused, as one
    // holding the next number up already was, never read as absent.
    const Case whole[] = {
        {"null", "null"},
        {"0", "0"},
        {"4294967294", "4294967294"},
        {"4294967295", std::nullopt},
        {"4294967296", std::nullopt},
        {"-1", std::nullopt},
    };
    for (const auto& [text, written] : whole) {
        const auto read = json::parse<CompactOptional<std::uint32_t>>(text);
        ASSERT_EQ(read.has_value(), written.has_value()) << text;
        if (written) {
            EXPECT_EQ(json::to_text(*read), *written) << text;
        }
    }
    const auto bytes = json::parse<CompactOptional<std::uint64_t>>("18446744073709551614");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, std::numeric_limits<std::uint64_t>::max() - 1);
    EXPECT_FALSE(json::parse<CompactOptional<std::uint64_t>>("18446744073709551615"));

    // JSON holds no NaN, so every number it holds is a number here, the extremes and zero's sign
    // among them.
    for (const std::string_view text : {"null", "-0.0", "1e-45", "3.4028235e38", "-7.0", "0.98"}) {
        const auto read = json::parse<CompactOptional<float>>(text);
        const auto plain = json::parse<std::optional<float>>(text);
        ASSERT_TRUE(read && plain) << text;
        EXPECT_EQ(read->has_value(), plain->has_value()) << text;
        EXPECT_EQ(json::to_text(*read), json::to_text(*plain)) << text;
    }
    const auto beyond = json::parse<CompactOptional<float>>("1e39");
    ASSERT_TRUE(beyond && beyond->has_value()) << "beyond the range is an infinity, as in the optional";
    EXPECT_EQ(**beyond, std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace vantor
