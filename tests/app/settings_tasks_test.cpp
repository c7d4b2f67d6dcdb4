#include "app/settings_tasks.hpp"

#include "app/vantor_view.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <QCoreApplication>
#include <QTest>

#include <gmock/gmock.h>

namespace vantor {
namespace {

using test::put_file;

TEST(SettingsTexts, DeviceNamesLeaveOutBlanksAndRepeats) {
    std::vector<OutputDevice> devices;
    for (const char* name : {"Speakers", "  ", "", "Headphones", "Speakers", " Speakers"})
        devices.push_back(test::FakeAudio::device(name, false));
    OutputDevice stand_in = test::FakeAudio::device("System default", true);
    // The entry that stands for the system's choice is left out by this flag, not by its name.
    // Names are not trimmed, so " Speakers" counts as different from "Speakers".
    stand_in.stands_for_system = true;
    devices.push_back(stand_in);
    EXPECT_THAT(listed_device_names(devices), testing::ElementsAre("Speakers", "Headphones", " Speakers"));
    EXPECT_EQ(ping_status_text(std::chrono::microseconds(400)), "OK · 0 ms");
    // Whole milliseconds, cut and not rounded: 1999 µs is 1 ms.
    EXPECT_EQ(ping_status_text(std::chrono::microseconds(1999)), "OK · 1 ms");
}

TEST(SettingsTexts, DecibelStepsStayInTheirRange) {
    struct Case {
        std::int8_t value;
        int steps;
        int low, high;
        std::int8_t wanted;
    };
    // The result is clamped to the range: -6 - 1 = -7 goes back to -6. -128 - 1 is -129, which an
    // 8-bit number can't hold, so the sum must be made in a wider type before the clamp. Zero
    // steps mean a reset to 0, whatever the value was.
    for (const Case c : {Case{-6, -1, -6, 6, -6}, Case{0, 1, -12, 0, 0}, Case{-128, -1, -6, 6, -6},
                         Case{-128, 1, -6, 6, -6}, Case{3, 0, -6, 6, 0}, Case{-3, 1, -12, 0, -2}}) {
        // Without the int() the stream would print the 8-bit value as a character.
        EXPECT_EQ(stepped_db(c.value, c.steps, c.low, c.high), c.wanted) << int(c.value) << " by " << c.steps;
    }
}

TEST(SettingsTexts, TheConnectionTestTakesTheFormAsTyped) {
    const Config stored{"http://10.0.0.2:4533", "demo"};
    struct Case {
        const char* url;
        const char* user;
        const char* password;
        bool signed_in;
        ConnectionTest::Kind kind;
        const char* refusal;
    };
    // Capitals in the scheme, a closing slash and blanks around the name still mean the stored
    // account. Without a typed password that account is pinged when signed in and signed in to
    // when not; a typed password leads to a sign-in even for the account in use.
    for (const Case c : {
             Case{"10.0.0.2", "demo", "pw", true, ConnectionTest::Refuse,
                  "Enter a valid http:// or https:// Server URL"},
             Case{"http://10.0.0.2:4533", "  ", "pw", true, ConnectionTest::Refuse,
                  "Enter a Navidrome username"},
             // Another address than the one signed in is tried, with the password typed for it.
             Case{"http://10.0.0.9:4533", "demo", "pw", true, ConnectionTest::SignIn, ""},
             Case{"http://10.0.0.9:4533", "demo", "", true, ConnectionTest::Refuse,
                  "Enter a password for this server and account"},
             Case{"HTTP://10.0.0.2:4533/", " demo ", "", true, ConnectionTest::PingSignedIn, ""},
             Case{"http://10.0.0.2:4533", "demo", "", false, ConnectionTest::SignIn, ""},
             Case{"http://10.0.0.2:4533", "demo", "new", true, ConnectionTest::SignIn, ""},
         }) {
        const ConnectionTest test = plan_connection_test(c.url, c.user, c.password, stored, c.signed_in);
        EXPECT_EQ(test.kind, c.kind) << c.url << " " << c.user << " " << c.password;
        EXPECT_EQ(test.refusal, c.refusal) << c.url << " " << c.user << " " << c.password;
    }
    // Before a first save, what is typed is all there is.
    const ConnectionTest first =
        plan_connection_test("http://10.0.0.2:4533", "demo", "pw", std::nullopt, false);
    EXPECT_EQ(first.kind, ConnectionTest::SignIn);
    EXPECT_EQ(first.config, stored);
    EXPECT_EQ(first.password, "pw");
}

// QCoreApplication keeps references to these, so they have to outlive each application the tests
// make; the name is an array because argv points to writable characters.
int argc = 1;
char program[] = "app_tests";
char* argv[] = {program, nullptr};

// One server process serves the whole suite and is reset before each test, while the home,
// application and view are new each time. The view is declared after the clock and keychain it
// uses, so it is destroyed before them.
class SettingsTasksTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { server = new test::StandIn({"--reference", "3:10:2"}); }
    static void TearDownTestSuite() { delete server; }

    void SetUp() override { server->reset(); }
    ~SettingsTasksTest() override {
        if (view) view->flush_on_quit();
    }

    /// The root, signed in to the stand-in.
    VantorView& start() {
        // The config has to be on disk before the view is made, which signs in with it at its
        // start.
        EXPECT_TRUE(save_config(config_path(), Config{server->url(), "demo"}));
        view = std::make_unique<VantorView>(Platform{clock, std::make_shared<test::FakeAudio>(), keychain});
        // EXPECT and not ASSERT, as gtest's ASSERT macros can't be used in a function that returns
        // a value.
        EXPECT_TRUE(wait_for([&] { return view->session().subsonic_client().has_value(); }));
        return *view;
    }
    SettingsTasks& tasks() { return view->settings_tasks(); }
    /// "Test Connection" with the form as it stands.
    void test_connection() {
        const Navigator& form = view->navigator();
        tasks().test_connection(form.server_url_text(), form.server_user_text(), form.server_password_text());
    }
    QString toast() { return view->notices().toast(); }
    // Runs the event loop while it waits; a blocking wait would keep the results from being
    // delivered.
    static bool wait_for(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }

    test::TempHome home;
    QCoreApplication application{argc, argv};
    test::ManualClock clock;
    test::Keychain keychain{"demo"};
    std::unique_ptr<VantorView> view;
    static inline test::StandIn* server = nullptr;
};

TEST_F(SettingsTasksTest, TestConnectionAndScanSendOneRequestEachAndTellTheirFailure) {
    start();
    // The sync at the start asks which release the server is.
    const std::size_t pings = server->requests_to("/rest/ping").size();
    test_connection();
    // The second press falls while the first is busy and sends nothing, as the count of one more
    // ping below shows.
    test_connection();
    EXPECT_EQ(tasks().conn_test_status(), "Testing…");
    ASSERT_TRUE(wait_for([&] { return !tasks().ping_busy(); }));
    EXPECT_THAT(tasks().conn_test_status().toStdString(), testing::StartsWith("OK · "));
    EXPECT_EQ(server->requests_to("/rest/ping").size(), pings + 1);

    tasks().start_scan();
    tasks().start_scan();
    // Busy straight after the call, before the event loop has run.
    EXPECT_TRUE(tasks().scan_busy());
    ASSERT_TRUE(wait_for([&] { return !tasks().scan_busy(); }));
    EXPECT_EQ(toast(), "Navidrome library scan started");
    EXPECT_EQ(server->requests_to("/rest/startScan").size(), 1U);

    server->fault(R"([{"path": "/rest/ping", "action": "status", "status": 503},
                      {"path": "/rest/startScan", "action": "status", "status": 500}])");
    test_connection();
    ASSERT_TRUE(wait_for([&] { return !tasks().ping_busy(); }));
    EXPECT_EQ(tasks().conn_test_status(), "Failed: server returned HTTP 503");
    tasks().start_scan();
    ASSERT_TRUE(wait_for([&] { return !tasks().scan_busy(); }));
    EXPECT_EQ(toast(), "Scan failed: server returned HTTP 500");
}

TEST_F(SettingsTasksTest, SignedOutTheScanAsksForASignInAndSendsNothing) {
    EXPECT_TRUE(save_config(config_path(), Config{server->url(), "demo"}));
    test::Keychain empty;
    view = std::make_unique<VantorView>(Platform{clock, std::make_shared<test::FakeAudio>(), empty});
    test_connection();
    ASSERT_TRUE(wait_for([&] { return !tasks().ping_busy(); }));
    // Being signed out is no refusal here: the test goes as far as the keychain, finds nothing
    // there and reports that, without a ping.
    EXPECT_THAT(tasks().conn_test_status().toStdString(), testing::StartsWith("Failed: no "))
        << "no password in the keychain for the stored account";
    tasks().start_scan();
    EXPECT_EQ(toast(), "Not signed in to Navidrome");
    EXPECT_TRUE(server->requests_to("/rest/ping").empty());
    view->flush_on_quit();
    view.reset();  // before its keychain
}

TEST_F(SettingsTasksTest, TestConnectionTestsWhatIsTypedAndStoresNothing) {
    // Before any save: the form alone.
    test::Keychain empty;
    view = std::make_unique<VantorView>(Platform{clock, std::make_shared<test::FakeAudio>(), empty});
    const auto test_form = [&](const std::string& url, const char* password) {
        tasks().test_connection(QString::fromStdString(url), "demo", password);
        EXPECT_TRUE(wait_for([&] { return !tasks().ping_busy(); }));
        return tasks().conn_test_status().toStdString();
    };
    EXPECT_THAT(test_form(server->url(), "demo"), testing::StartsWith("OK · "));
    EXPECT_EQ(test_form(server->url(), "wrong"), "Failed: sign-in rejected");
    EXPECT_EQ(test_form("http://127.0.0.1:9", "demo"), "Failed: nothing answers at 127.0.0.1:9");
    // Three tests but two logins, because the third went to an address where nothing answers.
    EXPECT_EQ(server->requests_to("/auth/login").size(), 2U);
    EXPECT_FALSE(std::filesystem::exists(config_path()));
    EXPECT_FALSE(view->session().config());
    view->flush_on_quit();
    view.reset();  // before its keychain
}

TEST_F(SettingsTasksTest, TheCacheFiguresMatchTheDiskAndAClearEmptiesIt) {
    start();
    const Path art = view->covers().art_folder();
    // The two covers add up to 1500 + 500 = 2000 bytes in 2 files, and the peaks file has the 2
    // bytes of "{}".
    put_file(art / "al-1-300", std::string(1500, 'a'));
    put_file(art / "al-2-300", std::string(500, 'b'));
    put_file(peaks_cache_dir() / "t1.json", "{}");
    tasks().refresh();
    ASSERT_TRUE(wait_for([&] { return tasks().art_stats().files == 2; }));
    EXPECT_EQ(tasks().art_stats(), (DirStats{2, 2000}));
    EXPECT_EQ(tasks().wave_stats(), (DirStats{1, 2}));
    EXPECT_THAT(tasks().output_devices(), testing::ElementsAre("Fake Speakers", "Fake Headphones"));

    tasks().clear_art_cache();
    // A second clear that ran would find an empty folder; the toast still names 2 files, so it was
    // ignored.
    tasks().clear_art_cache();
    EXPECT_TRUE(tasks().art_clear_busy());
    ASSERT_TRUE(wait_for([&] { return !tasks().art_clear_busy(); }));
    EXPECT_EQ(toast(), "Cleared 2 cached cover files");
    EXPECT_EQ(tasks().art_stats(), (DirStats{0, 0}));
    EXPECT_FALSE(std::filesystem::exists(art / "al-1-300"));
}

TEST_F(SettingsTasksTest, ASwitchOfServerFreesEveryBusyButtonAndDropsOnlyTheStaleResults) {
    start();
    put_file(stream_cache_dir() / "part.tmp", "x");
    // The stall keeps the ping unanswered for longer than the steps up to the switch take, so its
    // button is sure to be busy there.
    server->fault(R"({"path": "/rest/ping", "action": "stall", "seconds": 3})");
    test_connection();
    tasks().clear_streams();
    tasks().clear_waveforms();
    ASSERT_TRUE(tasks().ping_busy() && tasks().stream_clear_busy() && tasks().wave_clear_busy());

    view->session().switch_to(std::nullopt);
    // The ping's flag drops within the switch itself, without waiting for the answer. The two
    // clears work on the disk and keep their flags until they end.
    EXPECT_FALSE(tasks().ping_busy()) << "the test of the old server no longer holds its button";
    EXPECT_TRUE(tasks().conn_test_status().isEmpty());
    ASSERT_TRUE(wait_for([&] { return !tasks().stream_clear_busy() && !tasks().wave_clear_busy(); }))
        << "a clear that ends after the switch still lets go of its button";
    EXPECT_TRUE(toast().isEmpty()) << "its toast belonged to the old server";
    EXPECT_FALSE(std::filesystem::exists(stream_cache_dir() / "part.tmp"));
}

TEST_F(SettingsTasksTest, ResetDefaultsAlsoShowsEveryLibraryAgain) {
    start();
    LibraryStore& library = view->library();
    ASSERT_TRUE(wait_for([&] { return !library.full_library()->library.albums.empty(); }));
    std::vector<Album> albums = library.full_library()->library.albums;
    // The albums go to libraries 1 and 2 in turn, to give the filter something to leave out.
    for (std::size_t i = 0; i < albums.size(); ++i) albums[i].library_id = i % 2 == 0 ? 1 : 2;
    library.install_albums(std::make_shared<const std::vector<Album>>(albums));
    ASSERT_TRUE(wait_for([&] { return library.libraries().size() == 2; }));
    library.select_library(true, 2);
    ASSERT_TRUE(wait_for([&] { return library.filtered(); }));
    // Moves one more preference off its default, so the reset has more to undo than the library.
    view->preferences().set_scheme(3);

    tasks().reset_defaults();
    // The preferences are back at once, and the library choice with them, but the unfiltered
    // library is shown only after a wait.
    EXPECT_EQ(view->preferences().prefs(), Prefs{});
    ASSERT_TRUE(wait_for([&] { return !library.filtered(); })) << "the choice and its filter go together";
    EXPECT_EQ(library.library()->library.albums.size(), albums.size());
}

}  // namespace
}  // namespace vantor
