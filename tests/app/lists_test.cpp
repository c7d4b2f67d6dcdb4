/*
 * Checks the two user lists, pins and saved searches, both as files and through the running view.
 * Tests on ListsTest start a whole player, edit through its objects and compare toasts, entries
 * and exact file bytes. Tests on ListFiles use ListFile alone to show which elements are read, and
 * what becomes of a file that can't be used before it is replaced.
 */
#include "app/pins.hpp"
#include "app/saved_searches.hpp"
#include "library/cache_files.hpp"
#include "shell_fixture.hpp"

#include <QTest>

#include <gmock/gmock.h>

namespace vantor {
namespace {

using test::file_bytes;
using test::put_file;
using testing::ElementsAre;

// QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these must
// outlast each fixture.
int argc = 1;
char program[] = "app_tests";
char* argv[] = {program, nullptr};

class ListsTest : public testing::Test, public test::PlayerStart {
  protected:
    /// A library of one label, "Warp", whose cache the next start reads.
    static void write_library() {
        // A pinned label gets its shown name from the loaded library, so the album has to carry
        // "Warp".
        Album album;
        album.id = "al-1";
        album.name = "Selected Ambient Works";
        album.artist = "Aphex Twin";
        album.artist_id = "ar-1";
        album.labels = {"Warp"};
        ASSERT_TRUE(write_library_cache(library_cache_path(), {album}));
    }

    // Starts the player and runs the event loop for up to 5 seconds until the library's shelves
    // are built. Names of pins can't be checked before that.
    std::unique_ptr<VantorView> started() {
        auto view = start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->library().library()->shelves != nullptr; }, 5000));
        return view;
    }

    QCoreApplication application{argc, argv};
};

TEST_F(ListsTest, APinShowsForItsAccountOnlyAndSurvivesARestart) {
    write_library();
    // The same artist is in the library, so only the account can keep this pin from showing.
    put_file(pins_path(), R"([{"account": "other@http://10.0.0.9", "kind": "artist", "id": "ar-1"}])");
    ASSERT_TRUE(save_config(config_path(), Config{"http://127.0.0.1:1", "demo"}));
    {
        auto view = started();
        EXPECT_TRUE(view->pins().pinned_entries().empty());
        view->pins().toggle_pin(static_cast<int>(PinKind::Label), "warp");
        EXPECT_EQ(view->notices().toast(), "Pinned \"Warp\" to the sidebar");
        // The first argument is the kind: 0 for a label, 1 for an artist. The artist still offers
        // "Pin" because its pin belongs to the other account.
        EXPECT_EQ(view->pins().menu_label(0, "warp"), "Unpin");
        EXPECT_EQ(view->pins().menu_label(1, "ar-1"), "Pin");
        EXPECT_THAT(view->pins().pinned_entries(), ElementsAre(PinnedEntry{PinKind::Label, "warp", "Warp"}));
    }
    // Read once the view is gone. The new pin is appended, and the whole file is written again
    // with indentation, the other account's pin included.
    EXPECT_EQ(file_bytes(pins_path()), R"([
  {
    "account": "other@http://10.0.0.9",
    "kind": "artist",
    "id": "ar-1"
  },
  {
    "account": "demo@http://127.0.0.1:1",
    "kind": "label",
    "id": "warp"
  }
])");
    {
        // A second start on the same home must find the pin in the file and its name in the
        // library.
        auto view = started();
        EXPECT_THAT(view->pins().pinned_entries(), ElementsAre(PinnedEntry{PinKind::Label, "warp", "Warp"}));
        view->pins().toggle_pin(0, "warp");
        EXPECT_EQ(view->notices().toast(), "Unpinned \"Warp\"");
        EXPECT_TRUE(view->pins().pinned_entries().empty());
    }
    // The other account's pin stays, and in its place.
    const auto kept = [] {
        ListFile file(pins_path());
        return read_pins(file);
    }();
    EXPECT_THAT(kept, ElementsAre(Pin{"other@http://10.0.0.9", PinKind::Artist, "ar-1"}));
}

TEST_F(ListsTest, ManyTogglesLeaveTheFileAtTheLastState) {
    {
        auto view = started();
        // Five toggles are an odd number, so the playlist ends up pinned; a write landing out of
        // order could leave it unpinned.
        for (int i = 0; i < 5; ++i) view->pins().toggle_pin(2, "pl-1");
        // A pin that can't be named is stored but not shown.
        EXPECT_EQ(view->notices().toast(), "Pinned \"\" to the sidebar");
        EXPECT_TRUE(view->pins().pinned_entries().empty());
    }
    ListFile file(pins_path());
    // The account is empty because no config was saved before the start.
    EXPECT_THAT(read_pins(file), ElementsAre(Pin{"", PinKind::Playlist, "pl-1"}));
}

TEST(ListFiles, KeepTheElementsThatReadAndDropTheRest) {
    test::TempHome home;
    put_file(pins_path(), R"([
        {"account": "a", "kind": "label", "id": "x", "extra": 1},
        5,
        {"kind": "label"},
        {"account": "a", "kind": "Label", "id": "y"},
        ["a", "label", "z"],
        {"account": "a", "kind": {"playlist": null}, "id": "p"},
        {"account": "a", "account": "b", "kind": "label", "id": "w"}
    ])");
    ListFile pins(pins_path());
    // Only the first and the sixth element survive. An unknown key is ignored and a kind may also
    // be written as an object with a null value, but a number, missing keys, a capital in "Label",
    // an array and a repeated key each cost that element.
    EXPECT_THAT(read_pins(pins),
                ElementsAre(Pin{"a", PinKind::Label, "x"}, Pin{"a", PinKind::Playlist, "p"}));

    put_file(saved_searches_path(), R"([{"name": "n", "query": "q", "x": 2}, {"name": "no query"},
        ["two", "strings"], ["three", "strings", "!"], {"name": "a\"b\\c\nd", "query": "label:warp"}])");
    ListFile searches(saved_searches_path());
    // A search may be an object or an array of exactly two strings; three strings or a missing
    // query are dropped. The escapes in the last name are decoded to a quote, a backslash and a
    // line break.
    EXPECT_THAT(read_saved_searches(searches),
                ElementsAre(SavedSearch{"n", "q"}, SavedSearch{"two", "strings"},
                            SavedSearch{"a\"b\\c\nd", "label:warp"}));
    // Dropping single elements isn't reason enough for a backup, as long as the file is an array.
    EXPECT_FALSE(std::filesystem::exists(saved_searches_path() += ".bak"));
}

TEST(ListFiles, AFileThatIsNoArrayIsCopiedAsideBeforeItIsReplaced) {
    for (const std::string_view text : {R"({"name": "x"})", "[] trailing", "not json"}) {
        test::TempHome home;
        put_file(saved_searches_path(), text);
        ListFile file(saved_searches_path());
        EXPECT_TRUE(read_saved_searches(file).empty()) << text;
        // The copy is there after reading, before anything is written.
        EXPECT_EQ(file_bytes(Path(saved_searches_path()) += ".bak"), text);
        ASSERT_TRUE(file.write(saved_searches_text({})));
        EXPECT_EQ(file_bytes(saved_searches_path()), "[]");
        // The write must not copy again, or the backup would now hold "[]" instead of the user's
        // text.
        EXPECT_EQ(file_bytes(Path(saved_searches_path()) += ".bak"), text);
    }
}

TEST(ListFiles, AFileThatCannotBeReadIsSetAsideAtTheFirstWrite) {
    test::TempHome home;
    // A folder where the file should be reads as nothing, whoever runs the test.
    put_file(pins_path() / "kept.txt", "the user's");
    ListFile file(pins_path());
    EXPECT_TRUE(read_pins(file).empty());
    // Reading alone leaves the folder where it is; only a write needs its place.
    EXPECT_FALSE(std::filesystem::exists(Path(pins_path()) += ".bak"));
    ASSERT_TRUE(file.write(pins_text({Pin{"", PinKind::Label, "x"}})));
    // The folder is set aside with what it holds, so the new file can take its name.
    EXPECT_EQ(file_bytes(Path(pins_path()) += ".bak/kept.txt"), "the user's");
    ListFile again(pins_path());
    EXPECT_THAT(read_pins(again), ElementsAre(Pin{"", PinKind::Label, "x"}));
}

TEST_F(ListsTest, SavedSearchesAreWrittenWholeAfterEveryEdit) {
    auto view = start();
    SavedSearches& searches = view->saved_searches();
    searches.save_search("  label:warp year:1990..1999 ");
    EXPECT_EQ(view->notices().toast(), "Saved \"label:warp year:1990..1999\"");
    // Surrounding spaces were trimmed from the first search, so this one repeats it and adds no
    // entry. The blank one after it adds none either.
    searches.save_search("label:warp year:1990..1999");
    searches.save_search("   ");
    searches.save_search("genre:ambient");
    // Searches are found by their query, which a rename leaves alone; that is why the later delete
    // still passes the query, while its toast shows the new name.
    searches.rename_search("genre:ambient", "Ambient “quiet”");
    EXPECT_EQ(view->notices().toast(), "Renamed search → \"Ambient “quiet”\"");
    EXPECT_EQ(file_bytes(saved_searches_path()), R"([
  {
    "name": "label:warp year:1990..1999",
    "query": "label:warp year:1990..1999"
  },
  {
    "name": "Ambient “quiet”",
    "query": "genre:ambient"
  }
])");
    searches.delete_search("label:warp year:1990..1999");
    searches.delete_search("genre:ambient");
    EXPECT_EQ(view->notices().toast(), "Deleted \"Ambient “quiet”\"");
    // An emptied list is written as an empty array; the file isn't removed.
    EXPECT_EQ(file_bytes(saved_searches_path()), "[]");
}

TEST_F(ListsTest, AFailedWriteSaysSoAndKeepsTheEdit) {
    auto view = start();
    // A file where the folder should be.
    std::filesystem::remove_all(saved_searches_path().parent_path());
    put_file(saved_searches_path().parent_path(), "");
    view->saved_searches().save_search("genre:ambient");
    EXPECT_THAT(view->notices().toast().toStdString(), testing::StartsWith("Couldn't save searches: "));
    // The list in memory keeps the new search even though the write failed.
    EXPECT_EQ(view->saved_searches().searches().size(), 1U);
}

}  // namespace
}  // namespace vantor
