/*
 * Checks how an account's offline store is laid out on disk and how it behaves when its files are
 * missing, malformed, unreadable or left over from an interrupted run. Each test works under a
 * temporary home, puts files where the store expects them, and opens the store, which both loads
 * the index and plays and tidies the folder of audio files. Opening returns a store even when a
 * file is bad; trouble shows up as empty contents, a backup copy or a failed save. Tests therefore
 * often open the same key again to see what a later run would find.
 */
#include "kept_files.hpp"
#include "offline/digest.hpp"
#include "offline/offline_store.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Compared byte for byte: two-space indent, empty containers closed on their own line, and no
// newline at the end.
const char* const empty_index = "{\n  \"kept\": [],\n  \"files\": {},\n  \"playlists\": {}\n}";

TEST(OfflineStore, OpensEmptyCreatingNothingAndSavesTheIndexInItsLayout) {
    const test::TempHome home;
    OfflineStore store = OfflineStore::open("demo@http://music.example");
    EXPECT_EQ(store.index, Index{});
    EXPECT_THAT(store.plays, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(home / "Library"));
    // 8 digest bytes give a folder name of 16 hex digits, so the slashes and colon of the account
    // key never become part of the path.
    EXPECT_EQ(store.dir, home / "Library/Application Support/vantor/offline" /
                             short_digest("demo@http://music.example", 8));

    ASSERT_TRUE(store.save_index());
    EXPECT_EQ(test::file_bytes(store.dir / "index.json"), empty_index);

    store.index.kept = {{KeepKind::Label, "warp records"}};
    // The two sizes differ, so swapping `bytes` and `source_size` would show in the text below.
    store.index.files.emplace("t1", KeptFile{"t1-0a.flac", 12, 13, ""});
    ASSERT_TRUE(store.save_index());
    EXPECT_EQ(test::file_bytes(store.dir / "index.json"), R"({
  "kept": [
    {
      "kind": "label",
      "id": "warp records"
    }
  ],
  "files": {
    "t1": {
      "name": "t1-0a.flac",
      "bytes": 12,
      "source_size": 13,
      "album_id": ""
    }
  },
  "playlists": {}
})");

    // The quotes in the name must be escaped on writing and restored on reading for the reopened
    // index to compare equal.
    KeptPlaylist playlist{{.id = "p1", .name = "Night \"drive\""}, {test::song("t1", "a1")}};
    store.index.playlists.emplace("p1", playlist);
    // The log is a list and not a set: the same track may appear twice, and a negative time
    // survives the round trip.
    store.plays = {{"t1", -5}, {"t1", 1'700'000'000'000}};
    ASSERT_TRUE(store.save_index());
    ASSERT_TRUE(store.save_plays());
    EXPECT_EQ(test::file_bytes(store.dir / "plays.json"), R"([
  {
    "track_id": "t1",
    "at_ms": -5
  },
  {
    "track_id": "t1",
    "at_ms": 1700000000000
  }
])");
    const OfflineStore again = OfflineStore::open("demo@http://music.example");
    EXPECT_EQ(again.index, store.index);
    EXPECT_EQ(again.plays, store.plays);
    // The user name is part of the key, so two accounts on one server don't share a folder.
    EXPECT_NE(OfflineStore::open("guest@http://music.example").dir, store.dir);
}

TEST(OfflineStore, ReadsAnIndexWholeOrNotAtAll) {
    const test::TempHome home;
    const Path index = OfflineStore::open("k").dir / "index.json";
    const std::string file = R"({"name": "a.flac", "bytes": 1, "source_size": 1, "album_id": "x"})";
    // Key order, unknown keys and absent sections are tolerated. A kind in the wrong case, an
    // unknown kind, a missing field, a negative size, a repeated section or text after the end
    // rejects the whole file.
    const std::pair<std::string, bool> cases[] = {
        {R"({"kept": [{"id": "a1", "kind": "album"}], "extra": 1})", true},
        {R"({"files": {"t": )" + file + "}, \"playlists\": {}}", true},
        {R"({"kept": [{"kind": "Album", "id": "a1"}]})", false},
        {R"({"kept": [{"kind": "artist", "id": "a1"}]})", false},
        {R"({"files": {"t": {"name": "a", "bytes": 1, "source_size": 1}}})", false},
        {R"({"files": {"t": {"name": "a", "bytes": -1, "source_size": 1, "album_id": ""}}})", false},
        {R"({"kept": [], "kept": []})", false},
        {R"({"kept": []}x)", false},
    };
    for (const auto& [text, accepted] : cases) {
        test::put_file(index, text);
        const OfflineStore store = OfflineStore::open("k");
        // A rejected index reads as an empty one, so every accepted case has to list at least one
        // entry to be told apart from a rejection.
        EXPECT_EQ(store.index != Index{}, accepted) << text;
    }
    // Of a track listed twice, the later entry holds.
    test::put_file(index, R"({"files": {"t": )" + file + R"(, "t": )" + replace_all(file, "x", "y") + "}}");
    // The only "x" in `file` is its album id, so the two entries differ in nothing else. A
    // repeated track is thus accepted, unlike the repeated "kept" section above.
    EXPECT_EQ(OfflineStore::open("k").index.files.at("t").album_id, "y");
}

TEST(OfflineStore, KeepsAsideAnIndexItRejectedAndNeverReplacesOneItCouldNotRead) {
    const test::TempHome home;
    OfflineStore store = OfflineStore::open("k");
    // The comma before the closing brace makes this invalid JSON, while the play on the next line
    // is valid JSON that lacks its time. Both count as rejected.
    test::put_file(store.dir / "index.json", R"({"kept": [{"kind": "album", "id": "lost?"}],})");
    test::put_file(store.dir / "plays.json", "[{\"track_id\": \"t\"}]");
    // The store must be opened again to meet the bad files; the saves that follow then write new
    // ones, with the old bytes kept unchanged under ".bak".
    store = OfflineStore::open("k");
    ASSERT_TRUE(store.save_index());
    ASSERT_TRUE(store.save_plays());
    EXPECT_EQ(test::file_bytes(store.dir / "index.json.bak"),
              R"({"kept": [{"kind": "album", "id": "lost?"}],})");
    EXPECT_EQ(test::file_bytes(store.dir / "plays.json.bak"), "[{\"track_id\": \"t\"}]");
    EXPECT_EQ(test::file_bytes(store.dir / "index.json"), empty_index);

    // A folder in the file's place stands for a file that can't be read.
    std::filesystem::remove(store.dir / "index.json");
    std::filesystem::create_directories(store.dir / "index.json");
    store = OfflineStore::open("k");
    // The save is refused, not just the read: writing an empty index here would lose entries that
    // were never seen.
    const auto saved = store.save_index();
    ASSERT_FALSE(saved);
    EXPECT_THAT(saved.error(), testing::StartsWith("can't read "));
    EXPECT_TRUE(std::filesystem::is_directory(store.dir / "index.json"));
}

TEST(OfflineStore, OpeningDeletesOnlyWhatUnfinishedDownloadsLeft) {
    const test::TempHome home;
    const Path files = OfflineStore::open("k").files_dir();
    for (const char* name : {"t1-ab.flac.3.part", "t2.PART", ".part", "t3.flac"})
        test::put_file(files / name, "x");
    std::filesystem::create_directories(files / "folder.part/inside");
    static_cast<void>(OfflineStore::open("k"));
    // Only "t1-ab.flac.3.part" goes. The match is case-sensitive, a bare ".part" has no name
    // before the suffix, and folders are left alone. "t3.flac" is listed nowhere but stays, as no
    // index has been saved here.
    EXPECT_THAT(test::file_names(files), ElementsAre(".part", "folder.part", "t2.PART", "t3.flac"));
}

// A process ended between a download's rename into place and the save of the index left a file that
// no entry names, which nothing would ever remove; an index that can't be read may name it.
TEST(OfflineStore, OpeningDeletesAFilePutInPlaceThatTheIndexNeverNamed) {
    const test::TempHome home;
    OfflineStore store = OfflineStore::open("k");
    test::keep_file(store, test::song("kept", "a"));
    // The entry must be on disk before the next open, which judges files by the saved index;
    // "kept.flac" survives because it is named there.
    ASSERT_TRUE(store.save_index());
    test::put_file(store.files_dir() / "left.flac", "a whole track");
    std::filesystem::create_directories(store.files_dir() / "folder");
    static_cast<void>(OfflineStore::open("k"));
    EXPECT_THAT(test::file_names(store.files_dir()), ElementsAre("folder", "kept.flac"));

    test::put_file(store.files_dir() / "left.flac", "a whole track");
    // The text breaks off inside the array, so the index is rejected. With no list to judge by,
    // the same "left.flac" that was deleted above now stays.
    test::put_file(store.dir / "index.json", "{\"kept\": [");
    static_cast<void>(OfflineStore::open("k"));
    EXPECT_THAT(test::file_names(store.files_dir()), ElementsAre("folder", "kept.flac", "left.flac"));
}

TEST(OfflineStore, FindsOnlyAFileOfItsRecordedSizeUnderAPlainName) {
    const test::TempHome home;
    OfflineStore store = OfflineStore::open("k");
    test::keep_file(store, test::song("good", "a"), 10);
    test::put_file(store.dir / "secret", std::string(10, 's'));
    // The file holds 10 bytes, so recorded sizes of 9, 11 and 0 all miss. "../secret" exists and
    // has exactly 10 bytes, which leaves its name as the only ground for refusing it.
    const std::pair<KeptFile, bool> cases[] = {
        {{"good.flac", 10, 10, "a"}, true},  {{"good.flac", 9, 10, "a"}, false},
        {{"good.flac", 11, 10, "a"}, false}, {{"good.flac", 0, 0, "a"}, false},
        {{"../secret", 10, 10, "a"}, false}, {{"", 10, 10, "a"}, false},
    };
    for (const auto& [file, found] : cases) {
        // Replaces the entry of the previous case; a plain `emplace` would keep the first one for
        // the whole loop.
        store.index.files.insert_or_assign("t", file);
        EXPECT_EQ(store.kept_file_path("t").has_value(), found) << file.name << " " << file.bytes;
    }
    EXPECT_EQ(store.kept_file_path("absent"), std::nullopt);
    // The second argument counts bytes, so 4 gives 8 hex digits, and the shorter digest is the
    // start of the longer one.
    EXPECT_EQ(short_digest("abc", 4), "ba7816bf");
    EXPECT_EQ(short_digest("abc", 8), "ba7816bf8f01cfea");
}

TEST(OfflineStore, OneAccountHasOneStoreObjectWhileItIsHeld) {
    const test::TempHome home;
    // `first` keeps the object alive, which is what lets the later calls with the same key find
    // it.
    auto first = shared_offline_store("demo@http://a");
    EXPECT_EQ(shared_offline_store("demo@http://a"), first);
    EXPECT_NE(shared_offline_store("guest@http://a"), first);
    first->record_play("t", 42);
    // `record_play` returns the number of plays now logged: 42 was added through `first` and 43
    // through this second handle, so both reach one log and the answer is 2.
    EXPECT_EQ(shared_offline_store("demo@http://a")->record_play("t", 43), 2U);
}

}  // namespace
}  // namespace vantor
