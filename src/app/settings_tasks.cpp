/*
 * Runs the settings page's slow jobs through `Session::run_reporting`. A main-thread method sets
 * its busy flag, where it has one, and emits `changed`; one lambda then does the work on the
 * runner, and a second, back on the main thread, stores the result. That second lambda learns from
 * `current` whether the connection changed meanwhile. Cache clearing resets its flag even then,
 * while the scan and the connection test leave theirs to `on_connection_changed`. What a
 * connection test will do is decided beforehand by a free function that sends nothing.
 */
#include "app/settings_tasks.hpp"

#include "app/qt_text.hpp"
#include "app/server_url.hpp"
#include "base/text.hpp"
#include "player/output/output_stream.hpp"
#include "player/source/stream_file.hpp"
#include "player/waveform/peaks.hpp"
#include "server/nd_session.hpp"

#include <algorithm>

namespace vantor {

namespace {

/// The outcome of a call to the server: its time on success, else the text the user sees.
struct Answer {
    std::chrono::nanoseconds elapsed{0};
    std::optional<std::string> error;
};

// What emptying a folder yields: the count for the toast, and the folder measured again for the
// page.
struct Cleared {
    std::size_t deleted = 0;
    DirStats after;
};

}  // namespace

CacheFolders CacheFolders::standard(const Covers& covers) {
    return {covers.art_folder(), peaks_cache_dir(), stream_cache_dir()};
}

std::vector<std::string> listed_device_names(const std::vector<OutputDevice>& devices) {
    std::vector<std::string> names;
    for (const OutputDevice& device : devices) {
        // The settings offer the system's default on a button of their own.
        if (device.stands_for_system || trim(device.name).empty()) continue;
        // Names are compared untrimmed, since only the blank test trims: "A", "B", "A" gives "A",
        // "B", but "A" and "A " both stay.
        if (std::find(names.begin(), names.end(), device.name) != names.end()) continue;
        names.push_back(device.name);
    }
    return names;
}

std::string ping_status_text(std::chrono::nanoseconds elapsed) {
    // A negative time counts as 0, and the cast cuts off the fraction: 12.9 ms shows as 12.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::max(elapsed, {}));
    return fmt::format("OK · {} ms", ms.count());
}

ConnectionTest plan_connection_test(std::string_view url, std::string_view user, const std::string& password,
                                    const std::optional<Config>& stored, bool signed_in) {
    auto server_url = validate_server_url(url);
    if (!server_url) return {.refusal = server_url.error()};
    const std::string username(trim(user));
    if (username.empty()) return {.refusal = "Enter a Navidrome username"};
    Config config{*std::move(server_url), username};
    // A typed password means a real sign-in even for the account already signed in, since a ping
    // with the existing client would not test that password.
    if (!password.empty()) return {ConnectionTest::SignIn, {}, std::move(config), password};
    // Without a typed password only the stored account passes, so its saved password is not tried
    // with another address or user name.
    if (compare_server_identity(stored, config) != ServerIdentity::SameAccount)
        return {.refusal = "Enter a password for this server and account"};
    // The password stays empty here; for a sign-in that makes the work in `test_connection` look
    // it up in the password store.
    return {signed_in ? ConnectionTest::PingSignedIn : ConnectionTest::SignIn, {}, std::move(config), {}};
}

SettingsTasks::SettingsTasks(Session& session, Covers& covers, PlaybackClock& playback_clock,
                             Notices& notices, Preferences& preferences, LibraryStore& library, Sync& sync,
                             std::shared_ptr<AudioBackend> audio, CacheFolders folders, QObject* parent)
    : QObject(parent),
      session_(session),
      covers_(covers),
      playback_clock_(playback_clock),
      notices_(notices),
      preferences_(preferences),
      library_(library),
      sync_(sync),
      audio_(std::move(audio)),
      folders_(std::move(folders)) {
    connect(&session_, &Session::connection_changed, this, &SettingsTasks::on_connection_changed);
}

QStringList SettingsTasks::output_devices() const {
    QStringList names;
    for (const std::string& name : output_devices_) names.push_back(qt(name));
    return names;
}

void SettingsTasks::on_connection_changed() {
    // What the old server was asked can no longer answer here; its buttons are free at once.
    ping_busy_ = false;
    scan_busy_ = false;
    conn_test_status_.clear();
    emit changed();
}

void SettingsTasks::refresh() {
    // Each start takes a new number, and an answer with an older one is dropped: if starts 4 and 5
    // overlap, only the figures of 5 are kept, whichever ends first.
    const std::uint64_t seq = ++refresh_seq_;
    session_.run_reporting<SettingsRefresh>(
        [audio = audio_, folders = folders_] {
            return SettingsRefresh{listed_device_names(audio->output_devices()), dir_file_stats(folders.art),
                                   dir_file_stats(folders.peaks), dir_file_stats(folders.streams)};
        },
        [this, seq](SettingsRefresh found, bool current) {
            if (!current || seq != refresh_seq_) return;
            output_devices_ = std::move(found.devices);
            art_stats_ = found.art;
            wave_stats_ = found.peaks;
            stream_stats_ = found.streams;
            emit changed();
        });
}

void SettingsTasks::refresh_devices() {
    refresh();
    notices_.show_toast("Refreshing audio devices…");
}

// `busy` and `stats` are held by reference until the work is done, so they must be members of this
// object and not locals of the caller. The flag also keeps a second clearing of the same folder
// from starting.
void SettingsTasks::clear_folder(bool& busy, DirStats& stats, std::function<std::size_t()> clear, Path folder,
                                 std::string_view toast) {
    if (busy) return;
    busy = true;
    emit changed();
    session_.run_reporting<Cleared>(
        [clear = std::move(clear), folder = std::move(folder)] {
            // The folder is measured after the clearing, so the figures show what is left in it,
            // not an assumed zero.
            const std::size_t deleted = clear();
            return Cleared{deleted, dir_file_stats(folder)};
        },
        [this, &busy, &stats, toast = std::string(toast)](Cleared cleared, bool current) {
            // Reset whether or not the connection changed, because `on_connection_changed` leaves
            // the clearing flags alone.
            busy = false;
            if (current) {
                stats = cleared.after;
                // The text is a format known only at run time, so the compiler can't check it: it
                // may hold one placeholder, for the count.
                notices_.show_toast(fmt::format(fmt::runtime(toast), cleared.deleted));
            }
            emit changed();
        });
}

void SettingsTasks::clear_art_cache() {
    // Tested here as well as in `clear_folder`, so that a second press during a clearing doesn't
    // drop the art paths again.
    if (art_clear_busy_) return;
    // What is decoded or known of the files goes first, so covers load again once they are gone.
    covers_.clear_art_paths();
    // The work holds a plain pointer, so the cache must outlive it.
    ArtCache* cache = &covers_.cache();
    clear_folder(
        art_clear_busy_, art_stats_, [cache] { return cache->clear(); }, folders_.art,
        "Cleared {} cached cover files");
}

void SettingsTasks::clear_streams() {
    clear_folder(
        stream_clear_busy_, stream_stats_, [folder = folders_.streams] { return clear_dir_files(folder); },
        folders_.streams, "Removed {} temporary stream files");
}

void SettingsTasks::clear_waveforms() {
    if (wave_clear_busy_) return;
    playback_clock_.clear_peaks();
    clear_folder(
        wave_clear_busy_, wave_stats_, [folder = folders_.peaks] { return clear_dir_files(folder); },
        folders_.peaks, "Cleared {} waveform files");
}

void SettingsTasks::start_scan() {
    const auto& client = session_.subsonic_client();
    if (!client) return notices_.show_toast("Not signed in to Navidrome");
    if (scan_busy_) return;
    scan_busy_ = true;
    emit changed();
    // The work takes its own copy of the client, because the session may replace or reset its
    // client while the call is under way.
    session_.run_reporting<Answer>(
        [client = *client] {
            auto started = client.start_scan();
            return started ? Answer{} : Answer{{}, started.error().text()};
        },
        [this](Answer answer, bool current) {
            // After a switch the flag may already belong to a scan on the new server, so a late
            // answer must not reset it.
            if (!current) return;
            scan_busy_ = false;
            notices_.show_toast(answer.error ? fmt::format("Scan failed: {}", *answer.error)
                                             : std::string("Navidrome library scan started"));
            emit changed();
        });
}

void SettingsTasks::test_connection(const QString& url, const QString& user, const QString& password) {
    if (ping_busy_) return;
    const auto& client = session_.subsonic_client();
    ConnectionTest test = plan_connection_test(url.toStdString(), user.toStdString(), password.toStdString(),
                                               session_.config(), client.has_value());
    if (test.kind == ConnectionTest::Refuse) {
        // A refusal ends here with the busy flag still down, so the form can be corrected and
        // tested at once.
        conn_test_status_ = fmt::format("Failed: {}", test.refusal);
        emit changed();
        return;
    }
    ping_busy_ = true;
    conn_test_status_ = "Testing…";
    emit changed();
    std::function<Answer()> work;
    if (test.kind == ConnectionTest::PingSignedIn) {
        work = [client = *client] {
            const auto started = std::chrono::steady_clock::now();
            const auto body = get_response_body(client.method_url("ping"));
            if (!body) return Answer{{}, body.error().told()};
            // A reply that arrived can still carry a refusal in its body, so it is checked before
            // the time counts as a success.
            if (const auto checked = check_status_response(*body); !checked)
                return Answer{{}, checked.error().told()};
            return Answer{std::chrono::steady_clock::now() - started, std::nullopt};
        };
    } else {
        work = [test = std::move(test), &passwords = session_.passwords()] {
            std::string secret;
            if (test.password) {
                secret = *test.password;
            } else if (auto stored = passwords.password(test.config.username)) {
                secret = *std::move(stored);
            } else {
                return Answer{{}, stored.error()};
            }
            // The clock starts after the password lookup, so a slow password store doesn't
            // lengthen the time shown.
            const auto started = std::chrono::steady_clock::now();
            const auto session = navidrome_login(test.config.server_url, test.config.username, secret);
            if (!session) return Answer{{}, session.error().told()};
            return Answer{std::chrono::steady_clock::now() - started, std::nullopt};
        };
    }
    session_.run_reporting<Answer>(std::move(work), [this](Answer answer, bool current) {
        // A switch freed the button and emptied the line already.
        if (!current) return;
        ping_busy_ = false;
        conn_test_status_ =
            answer.error ? fmt::format("Failed: {}", *answer.error) : ping_status_text(answer.elapsed);
        emit changed();
    });
}

void SettingsTasks::resync_library() {
    sync_.resync_library();
    notices_.show_toast("Syncing library…");
}

void SettingsTasks::reset_defaults() {
    preferences_.reset_defaults();
    if (library_.filtered()) library_.select_library(false, 0);
}

}  // namespace vantor
