#include "base/compact_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Texts in the room of a pointer: whatever their length, they must read, copy, compare and travel
// as the strings they replace.

namespace vantor {
namespace {

// Across every way a text is held: within the word (up to 7 bytes), in a block with a one-byte size
// (up to 254) and with a long size, each side of each edge; with zero bytes and bytes above 127.
std::vector<std::string> texts_of_every_length() {
    std::vector<std::string> texts = {"", "a", std::string("a\0b", 3), "1234567", "12345678", "ÿ", "Björk"};
    for (const std::size_t size : {15, 16, 22, 32, 254, 255, 256, 70'000}) {
        std::string text(size - 2, 'x');
        text.front() = static_cast<char>('a' + size % 26);
        texts.push_back(text + "é");
    }
    return texts;
}

TEST(CompactText, ReadsCopiesAndComparesAsTheStringItReplaces) {
    static_assert(sizeof(CompactText) == sizeof(void*));
    static_assert(sizeof(PackedText) == sizeof(void*));
    const std::vector<std::string> texts = texts_of_every_length();
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        const CompactText compact(text);
        EXPECT_EQ(compact.view(), text);
        EXPECT_EQ(compact.size(), text.size());
        EXPECT_EQ(compact.empty(), text.empty());
        EXPECT_EQ(std::string(compact), text);
        EXPECT_EQ(compact + "!", text + "!");

        // A copy is a value of its own, and a moved-from text is left empty.
        CompactText copy = compact;
        EXPECT_EQ(copy, compact);
        copy = "other";
        EXPECT_EQ(compact, text);
        CompactText moved = compact;
        const CompactText taken = std::move(moved);
        EXPECT_EQ(taken, text);
        // What a move leaves is part of the promise.
        EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)
        CompactText self = compact;
        const CompactText& same = self;
        self = same;
        EXPECT_EQ(self, text);

        // Byte by byte, as strings order; a byte above 127 comes after every letter.
        for (const std::string& other : texts) {
            EXPECT_EQ(compact == CompactText(other), text == other);
            EXPECT_EQ(compact == other, text == other);
            EXPECT_EQ(compact < CompactText(other), text < other);
            EXPECT_EQ(compact < std::string_view(other), text < other);
        }

        const auto written = json::to_text(compact);
        EXPECT_EQ(written, json::to_text(text));
        const auto read = json::parse<CompactText>(written);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, text);
    }
    EXPECT_FALSE(json::parse<CompactText>("null")) << "a text, as a plain string is";

    // Ranges find and sort by it as by a string.
    std::vector<CompactText> sorted(texts.begin(), texts.end());
    std::ranges::sort(sorted);
    std::vector<std::string> expected = texts;
    std::ranges::sort(expected);
    EXPECT_TRUE(std::ranges::equal(sorted, expected,
                                   [](const CompactText& a, const std::string& b) { return a == b; }));
    EXPECT_NE(std::ranges::find(sorted, std::string_view("Björk")), sorted.end());
}

TEST(CompactText, PackedTextsKeepAbsentApartFromEmpty) {
    EXPECT_FALSE(PackedText().has_value());
    EXPECT_TRUE(PackedText("").has_value());
    EXPECT_EQ(PackedText("").view(), "");
    for (const std::string& text : texts_of_every_length()) {
        const PackedText packed(text);
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is what is tested
        const PackedText copy = packed;
        EXPECT_TRUE(copy.has_value());
        EXPECT_EQ(copy.view(), text);
    }
}

// Texts made in a room lie in its pages, which must outlive the room and go only with their last
// text; a copy is a text of its own, wherever it is made. The sanitizer builds catch a page freed
// too early, and one never freed.
TEST(CompactText, TextsMadeInARoomOutliveItAndGoWithTheirLastCopy) {
    const std::vector<std::string> texts = texts_of_every_length();
    std::vector<CompactText> kept;
    std::vector<CompactText> copied;
    {
        const TextRoom room;
        for (int round = 0; round < 2'000; ++round) {  // more than a page holds
            for (const std::string& text : texts) kept.emplace_back(text);
        }
        const CompactText dropped("made and dropped within the room");
        {
            const TextRoom inner;
            copied.emplace_back(kept[8]);
        }
        copied.emplace_back(kept[9]);
    }
    ASSERT_EQ(kept.size(), 2'000 * texts.size());
    for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], texts[i % texts.size()]) << i;

    // Dropped on another thread, half of them, and the rest here, each page going with the last.
    std::vector<CompactText> half(
        std::make_move_iterator(kept.begin()),
        std::make_move_iterator(kept.begin() + static_cast<std::ptrdiff_t>(kept.size() / 2)));
    std::thread([taken = std::move(half)]() mutable { taken.clear(); }).join();
    const CompactText last = kept.back();
    kept.clear();
    EXPECT_EQ(last, texts.back());
    EXPECT_EQ(copied[0], texts[8]);
    EXPECT_EQ(copied[1], texts[9]);
}

}  // namespace
}  // namespace vantor
