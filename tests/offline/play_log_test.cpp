#include "offline/play_log.hpp"

#include "kept_files.hpp"
#include "offline/keep_changes.hpp"
#include "server/nd_session.hpp"
#include "server/write_backs.hpp"
#include "support/server/standin.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vantor {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Member order matters: `store` is opened after `home` is in place and, as members are destroyed
// in reverse, released before it goes.
class PlayLogTest : public testing::Test {
  protected:
    void SetUp() override {
        auto session = navidrome_login(server.url(), "demo", "demo");
        ASSERT_TRUE(session);
        client = session->subsonic_client();
        server.reset();
    }

    void record(std::initializer_list<std::pair<const char*, std::uint64_t>> plays) {
        for (const auto& [id, at] : plays) store->record_play(id, at);
    }
    // The lambda returns by value, so callers hold a copy that later changes to the store don't
    // touch.
    std::vector<Play> logged() {
        return store->with([](const OfflineStore& s) { return s.plays; });
    }
    std::vector<std::string> sent_times() {
        std::vector<std::string> sent;
        for (const auto& request : server.requests_to("/rest/scrobble")) {
            sent.push_back(request.param("id") + "@" + request.param("time") + "/" +
                           request.param("submission"));
        }
        return sent;
    }

    const test::StandIn server{{"--reference", "3:9:4"}};
    const test::TempHome home;
    SubsonicClient client;
    std::shared_ptr<SharedOfflineStore> store = shared_offline_store("demo@x");
};

TEST_F(PlayLogTest, SendsEveryPlayInOrderWithItsTimeAndEmptiesTheFile) {
    EXPECT_EQ(report_offline_plays(*store, client), PlayReport{});
    EXPECT_FALSE(std::filesystem::exists(store->with([](OfflineStore& s) { return s.dir; })));

    // Plays made while the server was away survive a restart.
    SubsonicClient away = client;
    away.base_url = "http://127.0.0.1:9";
    // The send fails, but because a store is passed the play is logged: it is the first of the
    // three counted after the restart.
    EXPECT_EQ(scrobble_task(away, "t1", 1'700'000'000'001, true, store.get()),
              (ScrobbleOutcome{true, 1, false}));
    record({{"t1", 1'700'000'000'002}, {"t2", 1'700'000'000'003}});
    // An account's store object is shared while someone holds it, so this reference must go first;
    // otherwise the next line would return the same object and read nothing from disk.
    store.reset();
    store = shared_offline_store("demo@x");
    ASSERT_EQ(logged().size(), 3U);

    EXPECT_EQ(report_offline_plays(*store, client), (PlayReport{3, 0}));
    EXPECT_THAT(sent_times(),
                ElementsAre("t1@1700000000001/true", "t1@1700000000002/true", "t2@1700000000003/true"));
    // Once emptied, the file stays in place and holds an empty array.
    EXPECT_EQ(test::file_bytes(store->with([](OfflineStore& s) { return s.dir; }) / "plays.json"), "[]");
    EXPECT_EQ(reported_plays_toast(3), "Reported 3 offline plays to Navidrome");
    EXPECT_EQ(reported_plays_toast(1), "Reported 1 offline play to Navidrome");
    EXPECT_EQ(reported_plays_toast(0), std::nullopt);
}

TEST_F(PlayLogTest, KeepsWhatCouldNotArriveAndDropsWhatTheServerRefused) {
    record({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}});
    server.fault(R"({"path": "/rest/scrobble", "skip": 2, "action": "status", "status": 503})");
    EXPECT_EQ(report_offline_plays(*store, client), (PlayReport{0, 3}));
    EXPECT_EQ(logged(), (std::vector<Play>{{"c", 3}, {"d", 4}, {"e", 5}}));
    // A fresh open reads the file, so this shows the shortened log was saved and not just changed
    // in memory.
    EXPECT_EQ(OfflineStore::open("demo@x").plays, logged());

    // A garbled answer would come again: that play is dropped, and the rest go on.
    server.fault(R"({"path": "/rest/scrobble", "action": "html"})");
    EXPECT_EQ(report_offline_plays(*store, client), (PlayReport{2, 0}));

    record({{"f", 6}});
    SubsonicClient stale = client;
    // A sign-in that no longer holds says nothing about the play itself, so "f" stays logged and
    // is counted as the 1 left.
    stale.token = "0000";
    EXPECT_EQ(report_offline_plays(*store, stale), (PlayReport{0, 1}));
}

TEST_F(PlayLogTest, ClearingForgetsEverythingTheAccountKept) {
    store->with([](OfflineStore& s) {
        s.index.kept = {{KeepKind::Album, "a"}};
        test::keep_file(s, test::song("t1", "a"));
        ASSERT_TRUE(s.save_index());
    });
    record({{"t1", 1}});
    ASSERT_TRUE(clear_offline_audio(*store));
    const Path dir = store->with([](OfflineStore& s) { return s.dir; });
    EXPECT_FALSE(std::filesystem::exists(dir / "files"));
    EXPECT_EQ(OfflineStore::open("demo@x").index, Index{});
    EXPECT_EQ(test::file_bytes(dir / "plays.json"), "[]");

    // An index that can't be written is reported, not hidden behind a success.
    std::filesystem::remove(dir / "index.json");
    // A folder with something in it can be neither replaced by renaming a file over it nor taken
    // away by a plain remove, so the save has to fail.
    std::filesystem::create_directories(dir / "index.json/x");
    EXPECT_FALSE(clear_offline_audio(*store));
}

/// Makes a file undeletable, even by root, for as long as this lives; false where that can't be done.
class Undeletable {
  public:
    // A read-only descriptor is enough for the flags call. If the open fails, `file_` is negative,
    // `set` does nothing and `held_` stays false.
    explicit Undeletable(const Path& path) : file_(::open(path.c_str(), O_RDONLY)) { set(FS_IMMUTABLE_FL); }
    // The flag has to be cleared while the descriptor is still open, or the file would outlive the
    // test and block the removal of its folder.
    ~Undeletable() {
        set(0);
        if (file_ >= 0) ::close(file_);
    }
    bool held() const { return held_; }

  private:
    // The call replaces the file's whole set of flags, so 0 clears them. `held_` follows only a
    // call that succeeded.
    void set(int flags) {
        if (file_ >= 0 && ::ioctl(file_, FS_IOC_SETFLAGS, &flags) == 0) held_ = flags != 0;
    }
    int file_;
    bool held_ = false;
};

TEST_F(PlayLogTest, AClearThatCouldNotDeleteAFileSaysSoAndKeepsItListed) {
    store->with([](OfflineStore& s) {
        s.index.kept = {{KeepKind::Album, "a"}};
        test::keep_file(s, test::song("t1", "a"));
        test::keep_file(s, test::song("t2", "a"));
    });
    const Path stuck = store->with([](OfflineStore& s) { return s.files_dir() / "t1.flac"; });
    // As a local, the guard is destroyed before the fixture's members, so the file can be deleted
    // again by the time `home` is torn down.
    const Undeletable guard(stuck);
    if (!guard.held()) GTEST_SKIP() << "this file system can't make a file undeletable";
    const auto cleared = clear_offline_audio(*store);
    ASSERT_FALSE(cleared);
    EXPECT_THAT(cleared.error(), HasSubstr("Operation not permitted"));
    // "t2" is gone from the index, but "t1" stays listed because its file is still there; without
    // the entry nothing would point to it. The album is no longer marked as kept either way.
    const OfflineStore reopened = OfflineStore::open("demo@x");
    EXPECT_THAT(reopened.index.kept, testing::IsEmpty());
    EXPECT_EQ(reopened.index.files.size(), 1U);
    EXPECT_TRUE(reopened.index.files.contains("t1"));
}

}  // namespace
}  // namespace vantor
