#include "library/config.hpp"
#include "player/source/stream_file.hpp"
#include "player/waveform/peaks.hpp"
#include "settings_fixture.hpp"
#include "support/server/standin.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

// The rows of the Settings page that act on files, devices and the server, clicked as a user
// would: each does what its label says and tells so.

namespace vantor::test {
namespace {

using testing::StartsWith;

// Counts regular files directly in the folder, not in subfolders. The error code keeps a missing
// folder from throwing, so it counts as 0, like an empty one.
std::size_t files_in(const Path& folder) {
    std::error_code error;
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        count += entry.is_regular_file();
    return count;
}

// Every file holds 100 bytes, so three of them show up as "3 files · 300 B". The names repeat from
// call to call, so a second call on the same folder overwrites files and does not add to them.
void put_files(const Path& folder, int count) {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i)
        std::ofstream(folder / fmt::format("file-{}", i)) << std::string(100, 'x');
}

TEST(SettingsRows, RefreshListsTheDevicesAgainAndEachCacheButtonEmptiesItsFolder) {
    SettingsFixture app;
    const Path art = app.home / "Library/Caches/vantor/art";
    struct Row {
        const char* button;
        Path folder;
        const char* toast;
        const char* idle;
    };
    const std::vector<Row> rows{
        {"set-clear-art", art, "Cleared 3 cached cover files", "Clear"},
        {"set-clear-wf", peaks_cache_dir(), "Cleared 3 waveform files", "Clear"},
        {"set-clear-stream", stream_cache_dir(), "Removed 3 temporary stream files", "Clean"},
    };
    app.start();
    app.open_settings();
    // The first device list has to be on the page before it is replaced below.
    ASSERT_TRUE(app.wait_for([&] { return app.find("dev-out-1") != nullptr; }));

    // Refresh measures the folders again as well.
    for (const Row& row : rows) put_files(row.folder, 3);
    // Three devices are set because items are numbered from 0: dev-out-2 stands for the third, and
    // its appearance shows that the new list has arrived.
    app.device->set_devices({FakeAudio::device("Fake Speakers", true),
                             FakeAudio::device("Desk Monitors", false),
                             FakeAudio::device("USB Interface", false)});
    app.click("dev-refresh");
    EXPECT_EQ(app.view().notices().toast(), "Refreshing audio devices…");
    ASSERT_TRUE(app.wait_for([&] { return app.find("dev-out-2") != nullptr; }));
    EXPECT_EQ(app.text_of("dev-out-1"), "Desk Monitors");
    EXPECT_EQ(app.text_of("dev-out-2"), "USB Interface");

    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        const QString stats = QString(row.button) + "-stats";
        // The sizes come in some time after the refresh, so the text is awaited. Clicking earlier
        // could clear a folder that the row has not counted yet.
        EXPECT_TRUE(app.wait_for([&] { return app.text_of(stats) == "3 files · 300 B"; }))
            << app.text_of(stats).toStdString();
        app.click(row.button);
        EXPECT_TRUE(app.wait_for([&] { return app.view().notices().toast() == row.toast; }))
            << app.view().notices().toast().toStdString();
        // Read without waiting: by the time the toast appears, the row must already show the new
        // count and the button its idle label.
        EXPECT_EQ(app.text_of(stats), "0 files · 0 B");
        EXPECT_EQ(app.text_of(row.button), row.idle);
        EXPECT_EQ(files_in(row.folder), 0U);
    }
}

// A changed address, user and password from the page: a wrong password leaves the connection in
// use and the stored one as they were and says why; the right one connects, says so, and is the
// one a restart signs in with.
TEST(SettingsRows, SaveAndConnectTakesNewValuesAndAWrongOneKeepsTheConnectionInUse) {
    const StandIn first;
    const StandIn second;
    second.set_users(R"({"ana": {"password": "s3cret", "admin": false}})");
    SettingsFixture app;
    app.start(first.url());
    // Belongs to the first view and is captured by save, so neither may be used after the restart
    // at the end. The status lambda asks the fixture each time and stays usable.
    Navigator& navigator = app.view().navigator();
    // Albums from the first server show that its connection works, so there is something to lose
    // when the wrong password is tried.
    ASSERT_TRUE(app.wait_for([&] { return !app.view().library().library()->library.albums.empty(); }));
    app.open_settings();
    // Selects and deletes what the field holds before typing, since the form comes filled in and
    // the text would otherwise be added to it.
    const auto type_into = [&](const char* field, const QString& text) {
        app.click(field);
        app.window().key(Qt::Key_A, Qt::ControlModifier);
        app.window().key(Qt::Key_Delete);
        app.window().type_text(text);
    };
    const auto save = [&](const QString& password) {
        type_into("set-srv-url", QString::fromStdString(second.url()));
        type_into("set-srv-user", "ana");
        type_into("set-srv-password", password);
        app.click("set-srv-save");
        // Waits only for the attempt to end, whether it succeeded or not; the caller checks the
        // outcome.
        EXPECT_TRUE(app.wait_for([&] { return !navigator.server_connecting(); }));
        app.window().settle();
    };
    const auto status = [&] { return app.text_of("set-srv-status").toStdString(); };

    save("wrong");
    EXPECT_EQ(app.text_of("set-srv-error"), "Sign-in failed. Check your username and password.");
    EXPECT_EQ(app.view().notices().toast(), "Sign-in failed. Check your username and password.");
    // The file and the running session are checked separately, as a failed attempt could change
    // one and not the other.
    EXPECT_EQ(load_config(config_path())->server_url, first.url());
    EXPECT_EQ(app.view().session().config()->server_url, first.url());
    EXPECT_EQ(app.keychain.password("ana").value(), "demo") << "nothing is stored before a sign-in";
    // The test takes the form as it is typed, not the connection in use.
    app.click("set-srv-ping");
    EXPECT_TRUE(app.wait_for([&] {
        return app.text_of("set-srv-test-status") == "Failed: sign-in rejected";
    })) << app.text_of("set-srv-test-status").toStdString();

    save("s3cret");
    EXPECT_EQ(app.view().notices().toast(), "Switched server — syncing library…");
    // A successful sign-in clears the earlier error and empties the password field.
    EXPECT_EQ(app.text_of("set-srv-error"), "");
    EXPECT_EQ(app.text_of("set-srv-password"), "");
    EXPECT_EQ(load_config(config_path())->server_url, second.url());
    EXPECT_EQ(load_config(config_path())->username, "ana");
    EXPECT_EQ(app.keychain.password("ana").value(), "s3cret");
    EXPECT_TRUE(app.wait_for([&] { return status().starts_with("CONNECTED · " + second.url() + " (ana)"); }))
        << status();

    // Started without an address, so the fixture leaves the config alone and the sign-in uses what
    // the page saved.
    app.start();
    app.open_settings();
    EXPECT_TRUE(app.wait_for([&] { return status().starts_with("CONNECTED · " + second.url() + " (ana)"); }))
        << status();
    EXPECT_EQ(app.text_of("set-srv-url").toStdString(), second.url());
    EXPECT_EQ(app.text_of("set-srv-user"), "ana");
}

// With an album kept and downloaded, the remove button asks, then every file goes, the album is no
// longer marked kept and the row's counts fall to nothing.
TEST(SettingsRows, RemoveAllOfflineAudioDeletesTheFilesAndTheKeptMarks) {
    // Declared first so that it is destroyed last: the fixture goes before the server, and the
    // server before the folder its demo files are in.
    const TempHome library;
    const StandIn server({"--demo", library.path() / "demo", "--demo-albums", "3"});
    SettingsFixture app;
    app.start(server.url());
    VantorView& view = app.view();
    Offline& offline = view.offline();
    ASSERT_TRUE(app.wait_for([&] { return !view.library().library()->tracks.tracks.empty(); }));
    // A copy, because the album's id is still needed after the restart has destroyed the view and
    // its library.
    const Album album = view.library().library()->library.albums.front();
    offline.keep_album(QString::fromStdString(album.id), QString::fromStdString(album.name));
    offline.confirm_offline();
    // The kept mark alone is not enough: there must also be bytes on disk and no download running,
    // or the list of files taken next could be incomplete.
    ASSERT_TRUE(app.wait_for([&] {
        return offline.plan().keeps({KeepKind::Album, album.id}) && offline.plan().kept_bytes > 0 &&
               !offline.downloading();
    }));
    // The paths are copied out now, since the plan will no longer list them once they are removed.
    std::vector<Path> files;
    for (const auto& [track_id, path] : offline.plan().files) files.push_back(path);
    ASSERT_FALSE(files.empty());
    ASSERT_TRUE(std::filesystem::exists(files.front()));

    app.open_settings();
    // Only the start is compared, as the rest depends on the downloaded audio.
    EXPECT_THAT(app.text_of("set-offline-summary").toStdString(), StartsWith("1 kept · "));
    ASSERT_TRUE(app.find("set-clear-offline")->isEnabled());
    app.click("set-clear-offline");
    ASSERT_TRUE(offline.confirm_open());
    // The button is in the dialog and not on the scrolling page, so it is clicked through the
    // window without revealing it.
    app.window().click("offline-modal-confirm");
    EXPECT_TRUE(app.wait_for([&] { return view.notices().toast() == "Removed all offline audio"; }))
        << view.notices().toast().toStdString();
    app.window().settle();

    for (const Path& file : files) EXPECT_FALSE(std::filesystem::exists(file)) << file;
    EXPECT_FALSE(offline.album_kept(QString::fromStdString(album.id)));
    EXPECT_EQ(app.text_of("set-offline-summary"), "0 kept · 0 downloaded files");
    EXPECT_FALSE(app.find("set-clear-offline")->isEnabled()) << "nothing is left to remove";

    app.start(server.url());
    // Asks the fixture for the new view; the view and offline references above ended with the old
    // one.
    EXPECT_FALSE(app.view().offline().album_kept(QString::fromStdString(album.id))) << "and stays gone";
}

}  // namespace
}  // namespace vantor::test
