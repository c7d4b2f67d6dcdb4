#include "base/shared.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Values that records repeat, held once: shared copies still behave as separate values.

namespace vantor {
namespace {

TEST(Shared, CopiesBehaveAsValuesOfTheirOwn) {
    SharedText first("Blue Train");
    SharedText second = first;
    ASSERT_TRUE(second.shares_with(first));
    second = "Giant Steps";
    EXPECT_EQ(first, "Blue Train");
    EXPECT_EQ(second, "Giant Steps");

    // Absent and empty stay apart, as in the optional they replace.
    EXPECT_NE(SharedText(), SharedText(""));
    EXPECT_EQ(SharedText(), std::nullopt);
    EXPECT_EQ(std::optional<std::string>(SharedText(std::optional<std::string>("x"))), "x");
    EXPECT_EQ(SharedText().value_or("none"), "none");
    EXPECT_EQ(json::to_text(std::vector<SharedText>{SharedText(), SharedText("")}), R"([null,""])");
}

TEST(Shared, EqualValuesMadeInOneScopeShareOneCopyThatOutlivesIt) {
    SharedText outer_first;
    SharedText outer_second;
    std::vector<SharedText> read;
    {
        const SharingScope<std::string> scope;
        const auto parsed = json::parse<std::vector<SharedText>>(R"(["Kind of Blue","Kind of Blue",null])");
        ASSERT_TRUE(parsed);
        read = *parsed;
        {
            // A nested scope serves alone while it lives.
            const SharingScope<std::string> inner;
            outer_first = SharedText(std::string("Kind of Blue"));
        }
        outer_second = SharedText(std::string("Kind of Blue"));
    }
    EXPECT_TRUE(read[0].shares_with(read[1]));
    EXPECT_FALSE(read[2].has_value());
    EXPECT_FALSE(outer_first.shares_with(read[0]));
    EXPECT_TRUE(outer_second.shares_with(read[0]));
    EXPECT_EQ(read[0], "Kind of Blue");

    // Without a scope every value is its own.
    EXPECT_FALSE(SharedText("Kind of Blue").shares_with(SharedText("Kind of Blue")));
}

TEST(Shared, StringsReadAsTextsThatAreNeverAbsent) {
    std::vector<SharedString> read;
    {
        const SharingScope<std::string> scope;
        const auto parsed = json::parse<std::vector<SharedString>>(R"(["Björk","Björk",""])");
        ASSERT_TRUE(parsed);
        read = *parsed;
    }
    EXPECT_TRUE(read[0].shares_with(read[1]));
    EXPECT_EQ(read[0], "Björk");
    EXPECT_EQ(read[0] + " & Others", "Björk & Others");
    EXPECT_EQ(static_cast<const std::string&>(read[0]), std::string("Björk"));
    EXPECT_TRUE(read[2].empty());
    EXPECT_EQ(read[2], SharedString());
    EXPECT_EQ(read[2].c_str(), std::string());
    EXPECT_FALSE(json::parse<SharedString>("null")) << "a text, as a plain string is";
    EXPECT_EQ(json::to_text(read), R"(["Björk","Björk",""])");
}

TEST(Shared, PathsReadAsOptionalTextsWhoseFilesOfOneFolderShareIt) {
    std::vector<SharedPath> read;
    {
        const SharingScope<std::string> scope;
        const auto parsed = json::parse<std::vector<SharedPath>>(
            R"(["/music/Björk/Post/01 Army of Me.flac","/music/Björk/Post/02 Hyperballad.flac",)"
            R"("Post.flac","/music/Björk/Post/","",null])");
        ASSERT_TRUE(parsed);
        read = *parsed;
    }
    EXPECT_TRUE(read[0].shares_folder_with(read[1]));
    EXPECT_EQ(read[0].folder(), "/music/Björk/Post/");
    EXPECT_EQ(read[1].name(), "02 Hyperballad.flac");
    EXPECT_EQ(*read[1], "/music/Björk/Post/02 Hyperballad.flac");

    // Whatever the cut, each reads back whole; absent and empty stay apart.
    EXPECT_EQ(read[2], "Post.flac");
    EXPECT_EQ(read[3], "/music/Björk/Post/");
    EXPECT_EQ(read[4], "");
    EXPECT_TRUE(read[4].has_value());
    EXPECT_EQ(read[5], std::nullopt);
    EXPECT_EQ(read[5].value_or("none"), "none");
    EXPECT_EQ(json::to_text(read),
              R"(["/music/Björk/Post/01 Army of Me.flac","/music/Björk/Post/02 Hyperballad.flac",)"
              R"("Post.flac","/music/Björk/Post/","",null])");

    // Compared by the whole path, however it is held.
    EXPECT_EQ(SharedPath("/a/b.flac"), SharedPath(std::optional<std::string>("/a/b.flac")));
    EXPECT_NE(SharedPath("/a/b.flac"), SharedPath("/a/b.fla"));
    EXPECT_NE(SharedPath("/a/b.flac"), "/a/b.flacc");
    EXPECT_NE(SharedPath("/ab/c"), "/a/bc");
    EXPECT_NE(SharedPath(""), SharedPath());
    EXPECT_EQ(SharedPath(), std::optional<std::string>());
    EXPECT_EQ(std::optional<std::string>(read[0]), "/music/Björk/Post/01 Army of Me.flac");

    // A copy is a value of its own.
    SharedPath copy = read[0];
    copy = "/elsewhere/x.flac";
    EXPECT_EQ(read[0], "/music/Björk/Post/01 Army of Me.flac");
    EXPECT_EQ(copy, "/elsewhere/x.flac");
}

}  // namespace

template <>
struct SharingHash<std::vector<CompactText>> {
    std::size_t operator()(const std::vector<CompactText>& texts) const {
        std::size_t hash = texts.size();
        for (const CompactText& text : texts) hash = hash * 31 + std::hash<std::string_view>{}(text);
        return hash;
    }
};

namespace {

// A list read again for every track that repeats it is dropped at once: its texts must go back into
// the room they came from, or every repeat would leave a hole in a page that its neighbours keep.
// Only the room's last text goes back: one given back beneath another must leave the other whole.
TEST(Shared, AListMetBeforeGivesItsTextsBackToTheRoom) {
    const TextRoom room;
    const SharingScope<std::vector<CompactText>> scope;
    // Made item by item, as a reader makes them.
    const auto list = [] {
        std::vector<CompactText> texts;
        texts.emplace_back("Miles Davis Quintet");
        texts.emplace_back("John Coltrane");
        return texts;
    };
    const SharedList<CompactText> first(list());
    const char* next_place = nullptr;
    {
        const CompactText probe("the room's next place");
        next_place = probe.data();
    }
    const SharedList<CompactText> again(list());
    EXPECT_TRUE(again.shares_with(first));
    const CompactText after("the room's next place");
    EXPECT_EQ(after.data(), next_place);
    EXPECT_EQ(first[0], "Miles Davis Quintet");
    EXPECT_EQ(first[1], "John Coltrane");

    CompactText beneath("given back from beneath");
    const CompactText above("the text above it");
    beneath = CompactText();
    const CompactText made("made after the two of them");
    EXPECT_EQ(above, "the text above it");
    EXPECT_EQ(made, "made after the two of them");
}

TEST(Shared, CopiesAreDroppedSafelyOnManyThreads) {
    const SharedText text("Nefertiti");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([text] {
            for (int i = 0; i < 10'000; ++i) {
                SharedText copy = text;
                if (copy->size() != 9) std::abort();
                copy.reset();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(text, "Nefertiti");
}

}  // namespace
}  // namespace vantor
