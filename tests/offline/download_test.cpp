// Keeping real audio from the stand-in server, with the faults that a transfer meets.

#include "kept_files.hpp"
#include "offline/digest.hpp"
#include "offline/format_class.hpp"
#include "offline/keep_changes.hpp"
#include "offline/sync_run.hpp"
#include "server/library_sync.hpp"
#include "server/nd_session.hpp"
#include "support/server/standin.hpp"

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <thread>

namespace vantor {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

class Keeping : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        demo = new test::TempDir;
        // The fourth album is WavPack, which releases before 0.61 send as it is when asked for FLAC.
        server =
            new test::StandIn({"--demo", *demo / "demo", "--demo-albums", "4", "--server-version", "0.60"});
        // A failed assertion here returns from the set-up at once and leaves the client and both
        // lists null. The tear-down copes with that, because deleting a null pointer does nothing.
        auto session = navidrome_login(server->url(), "demo", "demo");
        ASSERT_TRUE(session);
        client = new SubsonicClient(session->subsonic_client());
        auto fetched_albums = fetch_library_albums(*session, CancelFlag());
        auto fetched = fetch_library_tracks(*session, CancelFlag());
        // Each fetch result has two layers, and both must hold before the double dereference below
        // may move the list out.
        ASSERT_TRUE(fetched && *fetched && fetched_albums && *fetched_albums);
        albums = new std::vector<Album>(std::move(**fetched_albums));
        tracks = new std::vector<Track>(std::move(**fetched));
    }
    static void TearDownTestSuite() {
        // Deleted in the reverse order of creation: the server goes before the directory that
        // holds its demo library.
        delete tracks;
        delete albums;
        delete client;
        delete server;
        delete demo;
    }
    void SetUp() override { server->reset(); }

    // MP3 is passed over because one test turns the found track into an MP3 transcode and expects
    // the earlier file to be gone. Had that file been an MP3 too, both would have the same name
    // and the check would fail. The reference points into the shared list, so it holds for as long
    // as the suite runs.
    static const Track& track_with(FormatClass format) {
        const auto found = std::ranges::find_if(*tracks, [&](const Track& t) {
            return suffix_format_class(t.suffix) == format && t.suffix != "mp3";
        });
        if (found == tracks->end()) throw std::runtime_error("no such track in the demo library");
        return *found;
    }

    TrackDownload keep(const Track& track, const CancelFlag& cancel = CancelFlag()) {
        return download_kept_track(*store, *client, track, cancel);
    }

    /// Keeps the first album; gives its track count.
    std::ptrdiff_t keep_first_album() const {
        // EXPECT is used rather than ASSERT, because a fatal assertion can't return from a
        // function that gives a value. The `true` says that the track list is loaded, as opposed
        // to empty for want of a sync.
        const std::string album_id = albums->front().id;
        EXPECT_TRUE(keep_offline_target(*store, {KeepKind::Album, album_id}, std::nullopt,
                                        {*albums, *tracks, true}, {}));
        return std::ranges::count_if(*tracks, [&](const Track& t) { return t.albumId == album_id; });
    }

    /// Nothing half-made is left, and the index does not name the track.
    void expect_nothing_left(const Track& track, const std::string& context) {
        // All names in the directory are searched, not just this track's, so a partial file left
        // by an earlier step of the same test fails here as well.
        store->with([&](const OfflineStore& s) {
            EXPECT_FALSE(s.index.files.contains(track.id)) << context;
            for (const std::string& name : test::file_names(s.files_dir())) {
                EXPECT_THAT(name, Not(HasSubstr(".part"))) << context;
            }
        });
    }

    static inline test::TempDir* demo = nullptr;
    static inline test::StandIn* server = nullptr;
    static inline SubsonicClient* client = nullptr;
    static inline std::vector<Album>* albums = nullptr;
    static inline std::vector<Track>* tracks = nullptr;
    // Must stay declared before `store`: members are built in this order and destroyed in reverse,
    // so the store opens once the temporary home exists and goes before it does.
    const test::TempHome home;
    std::shared_ptr<SharedOfflineStore> store =
        std::make_shared<SharedOfflineStore>(OfflineStore::open("demo@x"));
};

TEST_F(Keeping, SavesTheDeliveredFormAndReplacesAnEarlierOne) {
    const Track& raw = track_with(FormatClass::Unchanged);
    // Slow but steady: no bound on the whole transfer, only on silence.
    EXPECT_EQ(shared_download_client().settings().total_timeout, std::nullopt);
    server->fault(R"({"path": "/rest/stream", "action": "throttle", "rate": 400000})");
    const TrackDownload saved = keep(raw);
    // A default-made outcome stands for success. Comparing the whole value checks the kind and the
    // text together, and the text is printed if they differ.
    ASSERT_EQ(saved.outcome, DownloadOutcome{}) << saved.outcome.text;
    const std::string name = kept_file_name(raw.id, raw.suffix);
    ASSERT_EQ(saved.kept_path, store->with([](OfflineStore& s) { return s.files_dir(); }) / name);
    EXPECT_EQ(std::filesystem::file_size(*saved.kept_path), *raw.size);
    EXPECT_EQ(saved.kept_bytes, *raw.size);
    EXPECT_EQ(server->requests_to("/rest/stream").back().param("format"), "raw");
    // Opening the store a second time reads the index from disk, which shows that the download
    // saved its entry and did not just change it in memory.
    const OfflineStore reopened = OfflineStore::open("demo@x");
    // The fields are the name, the bytes on disk, the size of the server's copy and the album. The
    // two sizes agree here because the file was sent unchanged.
    EXPECT_EQ(reopened.index.files.at(std::string(raw.id)),
              (KeptFile{name, *raw.size, *raw.size, raw.albumId.value_or("")}));

    // The server now transcodes this track: the new file takes the old one's place.
    Track changed = raw;
    // Only the copy's suffix changes. Its id still leads the server to the same audio, but "ogg"
    // falls in the class that is asked for as MP3. The index is keyed by id, so the new entry
    // replaces the old one even though the file name differs.
    changed.suffix = "ogg";
    const TrackDownload transcoded = keep(changed);
    ASSERT_EQ(transcoded.outcome, DownloadOutcome{}) << transcoded.outcome.text;
    EXPECT_THAT(transcoded.kept_path->filename().string(), testing::EndsWith(".mp3"));
    const auto log = server->requests_to("/rest/stream").back();
    EXPECT_EQ(log.param("format"), "mp3");
    EXPECT_EQ(log.param("maxBitRate"), "320");
    store->with([&](const OfflineStore& s) {
        // The new file has another extension and so does not overwrite the old one, which has to
        // be deleted by name or it would stay on disk with no entry pointing to it.
        EXPECT_FALSE(std::filesystem::exists(s.files_dir() / name));
        const KeptFile& file = s.index.files.at(std::string(changed.id));
        EXPECT_EQ(file.source_size, file.bytes);  // a transcode announces no length
    });
}

TEST_F(Keeping, EachFailureSaysWhetherTheRunGoesOnAndLeavesNoPartialFile) {
    const Track& track = track_with(FormatClass::Unchanged);
    // Builds a fault whose body is itself JSON: to_text quotes the inner document so that it fits
    // in the fault as a string. `inner` follows the status field and must begin with a comma; when
    // it is empty, the reply says "failed" but carries no error code.
    const auto json = [](std::string inner) {
        return R"({"path": "/rest/stream", "action": "status", "status": 200, "type": "application/json", "body": )" +
               json::to_text(R"({"subsonic-response": {"status": "failed")" + inner + "}}") + "}";
    };
    // Skipped means that the run goes on with the next track, Stopped that it ends. The text is
    // compared whole, since it can reach the user through the toast.
    struct Case {
        std::string fault;
        DownloadOutcome::Kind kind;
        std::string text;
    };
    // Failures that concern one track are skipped: not found, empty, not decodable. Those that the
    // next track would meet as well stop the run: a refused sign-in or a broken connection. The
    // XML row writes its attribute as CODE and adds a charset to the content type, so neither may
    // hide the error. The stall row needs its 17 seconds of silence to outlast the client's limit.
    const Case cases[] = {
        {R"({"path": "/rest/stream", "action": "status", "status": 404})", DownloadOutcome::Skipped,
         "track fetch returned HTTP 404"},
        {R"({"path": "/rest/stream", "action": "status", "status": 403})", DownloadOutcome::Stopped,
         "server returned HTTP 403"},
        {json(R"(, "error": {"code": 70, "message": "gone"})"), DownloadOutcome::Skipped,
         "track fetch failed (code 70)"},
        {json(R"(, "error": {"code": 40, "message": "wrong"})"), DownloadOutcome::Stopped, "sign in again"},
        {json(""), DownloadOutcome::Skipped, "unexpected non-audio response"},
        {R"({"path": "/rest/stream", "action": "status", "status": 200, "type": "text/xml; charset=utf-8",
            "body": "<subsonic-response status=\"failed\"><error CODE=\"50\" message=\"no\"/></subsonic-response>"})",
         DownloadOutcome::Stopped, "sign in again"},
        {R"({"path": "/rest/stream", "action": "status", "status": 200, "type": "audio/flac", "body": ""})",
         DownloadOutcome::Skipped, "downloaded file is empty"},
        {R"({"path": "/rest/stream", "action": "status", "status": 200, "type": "audio/flac", "body": "not music"})",
         DownloadOutcome::Skipped, "downloaded file is not decodable audio"},
        {R"({"path": "/rest/stream", "action": "cut", "after": 1000})", DownloadOutcome::Stopped,
         "incomplete download"},
        {R"({"path": "/rest/stream", "action": "stall", "after": 1000, "seconds": 17})",
         DownloadOutcome::Stopped, "download stalled"},
    };
    // The rows share one store and one track, so a file kept by mistake in one row would also show
    // up in the rows after it.
    for (const Case& c : cases) {
        server->fault(c.fault);
        const TrackDownload failed = keep(track);
        EXPECT_EQ(failed.outcome, (DownloadOutcome{c.kind, c.text})) << c.fault;
        EXPECT_EQ(failed.kept_path, std::nullopt);
        expect_nothing_left(track, c.fault);
    }

    // A copy, so that the shared client keeps its address for the other tests. Nothing is expected
    // to listen on that loopback port, so the connection fails without any need for a network.
    SubsonicClient unreachable = *client;
    unreachable.base_url = "http://127.0.0.1:9";
    const TrackDownload offline = download_kept_track(*store, unreachable, track, CancelFlag());
    EXPECT_EQ(offline.outcome.kind, DownloadOutcome::Stopped);
    // A transfer error often quotes the URL, and here the URL carries the token and salt. The
    // message may be shown to the user, so neither of them nor the request path may appear in it.
    EXPECT_THAT(offline.outcome.text,
                AllOf(testing::StartsWith("network error: "), Not(HasSubstr(client->token)),
                      Not(HasSubstr(client->salt)), Not(HasSubstr("stream"))));
}

TEST_F(Keeping, KeepsWhatArrivedAndRefusesATranscodeThatBrokeOffAsIfComplete) {
    // Asked for as FLAC, a WavPack file arrives as it is from a server before 0.61: it is kept, and
    // named, as WavPack.
    const auto wavpack = std::ranges::find(*tracks, SharedText("wv"), &Track::suffix);
    ASSERT_NE(wavpack, tracks->end());
    const TrackDownload kept = keep(*wavpack);
    ASSERT_EQ(kept.outcome, DownloadOutcome{}) << kept.outcome.text;
    // The request asks for FLAC, yet the name checked next ends in "wv": the extension follows
    // what arrived, not what was asked for. Naming it by the request would label WavPack data as
    // FLAC.
    EXPECT_EQ(server->requests_to("/rest/stream").back().param("format"), "flac");
    EXPECT_EQ(kept.kept_path->filename().string(), kept_file_name(wavpack->id, "wv"));
    EXPECT_EQ(std::filesystem::file_size(*kept.kept_path), *wavpack->size);

    // A transcode that fails partway ends its chunked body as if it were complete.
    Track transcoded = track_with(FormatClass::Unchanged);
    // Asking for a transcode matters here: it announces no length, so a count of bytes can't
    // reveal the loss. What gives it away is the decoded playing time, set against the track's
    // duration.
    transcoded.suffix = "ogg";
    server->fault(R"({"path": "/rest/stream", "action": "end", "after": 20000})");
    const TrackDownload cut = keep(transcoded);
    // The text is the same as for a cut connection, but the kind differs: there the run stops,
    // while here the connection ended normally and the run may go on to the next track.
    EXPECT_EQ(cut.outcome, (DownloadOutcome{DownloadOutcome::Skipped, "incomplete download"}));
    expect_nothing_left(transcoded, "cut short");
    // The next run tries again.
    const TrackDownload again = keep(transcoded);
    // No reset is needed before this try, because a fault set without "times" is used up by one
    // request. The test that kills a run sets it to -1 to slow all the later requests.
    EXPECT_EQ(again.outcome, DownloadOutcome{}) << again.outcome.text;

    // Both times are in seconds: what the file decodes to and what the library says.
    struct Case {
        double decoded;
        double track;
        bool cut;
    };
    // The allowance grows with the length. Of 10 seconds, 9.2 passes and 8.9 does not, so about
    // one second may be missing; of 300, 295 passes and 293 does not. A very short track may lack
    // half a second, and a file that runs longer than its track is never cut short.
    for (const auto& [decoded, track, short_of] :
         {Case{9.2, 10, false}, Case{8.9, 10, true}, Case{295, 300, false}, Case{293, 300, true},
          Case{0.5, 1, false}, Case{11, 10, false}}) {
        EXPECT_EQ(cut_short(decoded, track), short_of) << decoded << " of " << track;
    }
}

TEST_F(Keeping, ACancelOrAFullDiskLeavesNoPartialFile) {
    const Track& track = track_with(FormatClass::Unchanged);
    // A flag that is set before the start must prevent the request itself, hence the check that
    // the server saw none.
    CancelFlag cancel;
    cancel.cancel();
    EXPECT_EQ(keep(track, cancel).outcome.kind, DownloadOutcome::Cancelled);
    EXPECT_TRUE(server->requests_to("/rest/stream").empty());

    server->fault(R"({"path": "/rest/stream", "action": "throttle", "rate": 20000})");
    CancelFlag during;
    TrackDownload cancelled;
    // The worker writes `cancelled`, which may be read only after the join. Until then the two
    // threads share just the flag and the store.
    std::thread worker([&] { cancelled = keep(track, during); });
    const Path files = store->with([](OfflineStore& s) { return s.files_dir(); });
    // Waits up to five seconds, 500 times 10 ms, for the partial file to appear, so that the
    // cancel lands in the middle of the transfer and there is something to clean up.
    for (int i = 0; i < 500 && test::file_names(files).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    during.cancel();
    worker.join();
    EXPECT_EQ(cancelled.outcome.kind, DownloadOutcome::Cancelled);
    expect_nothing_left(track, "cancelled");

    // A file-size limit stands in for a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // With the signal ignored, a write beyond the limit returns an error instead of ending the
    // test process. The old limit is read first so that it can be put back.
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Only the soft limit is lowered. An unprivileged process may raise that again up to the hard
    // limit, but could not undo a lowered hard limit.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The limit holds for the whole process, so it covers just this one call and is lifted before
    // any check runs.
    const TrackDownload full = keep(track);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // 27 is EFBIG on Linux. The kind is Stopped, since a disk that is full for this track is full
    // for the next one too.
    EXPECT_EQ(full.outcome, (DownloadOutcome{DownloadOutcome::Stopped, "File too large (os error 27)"}));
    expect_nothing_left(track, "full disk");
}

/// What a run tells the view, in order.
class Heard final : public SyncListener {
  public:
    void planned(const OfflinePlan& plan, const std::vector<Track>& missing) override {
        lines.push_back(fmt::format("planned {} kept, {} missing", plan.kept.size(), missing.size()));
    }
    void downloading(const Track&, std::uint64_t done, std::uint64_t total) override {
        // `done` counts the tracks finished before this one, so the first track is announced as 0
        // of the total and then saved as 1.
        lines.push_back(fmt::format("downloading {}/{}", done, total));
    }
    void saved(const Track& track, const TrackDownload& download, std::uint64_t done,
               std::uint64_t total) override {
        // A track that failed must not be reported as saved, so a kept path is required here.
        EXPECT_TRUE(download.kept_path) << track.id;
        lines.push_back(fmt::format("saved {}/{}", done, total));
    }
    std::vector<std::string> lines;
};

TEST_F(Keeping, ARunFetchesWhatIsMissingAndTheNextOneFinishesAStoppedRun) {
    const auto album_tracks = keep_first_album();
    // One track has to succeed and another has to be refused, so a single-track album would prove
    // nothing.
    ASSERT_GE(album_tracks, 2);
    // Makes new inputs for each run over the same store. The store is what lets a later run see
    // the files of an earlier one.
    const auto inputs = [&] {
        return SyncInputs{.client = *client, .library = {*albums, *tracks, true}, .store = store};
    };

    // Signed out on the server between two tracks.
    server->fault(R"({"path": "/rest/stream", "skip": 1, "action": "status", "status": 401})");
    Heard first;
    const SyncSummary stopped = run_offline_sync(inputs(), first);
    EXPECT_EQ(stopped.saved, 1U);
    EXPECT_EQ(stopped.stop, "server returned HTTP 401");
    ASSERT_TRUE(stopped.final_plan);
    EXPECT_EQ(stopped.final_plan->files.size(), 1U);
    EXPECT_EQ(sync_summary_toast(stopped, true, false),
              "Offline downloads stopped: server returned HTTP 401");
    // "1 kept" counts targets, here the album, not tracks. The second track is announced but has
    // no "saved" line, because the server refused it with the 401.
    EXPECT_EQ(first.lines, (std::vector<std::string>{fmt::format("planned 1 kept, {} missing", album_tracks),
                                                     fmt::format("downloading 0/{}", album_tracks),
                                                     fmt::format("saved 1/{}", album_tracks),
                                                     fmt::format("downloading 1/{}", album_tracks)}));

    Heard second;
    const SyncSummary finished = run_offline_sync(inputs(), second);
    // Totals count what this run had to fetch, not the whole album: for an album of three tracks
    // the second run ends with "saved 2/2".
    EXPECT_EQ(finished.saved, static_cast<std::uint64_t>(album_tracks - 1));
    EXPECT_EQ(finished.final_plan->files.size(), static_cast<std::size_t>(album_tracks));
    EXPECT_EQ(second.lines.back(), fmt::format("saved {0}/{0}", album_tracks - 1));

    Heard third;
    const SyncSummary idle = run_offline_sync(inputs(), third);
    EXPECT_EQ(third.lines, std::vector<std::string>{"planned 1 kept, 0 missing"});
    // With nothing missing, the run reports its plan and ends. It gives no final plan and no
    // toast, so an idle run does not disturb the user.
    EXPECT_EQ(idle.final_plan, std::nullopt);
    EXPECT_EQ(sync_summary_toast(idle, true, false), std::nullopt);
}

TEST_F(Keeping, AfterAKillInMidRunTheIndexNamesOnlyWholeFilesAndTheNextRunFinishes) {
    const auto album_tracks = keep_first_album();
    ASSERT_GE(album_tracks, 2);
    // The first track arrives at once, the next ones slowly.
    server->fault(R"({"path": "/rest/stream", "skip": 1, "times": -1, "action": "throttle", "rate": 2000})");
    const Path dir = store->with([](const OfflineStore& s) { return s.dir; });
    // Reads the index from disk, because after the fork the child changes its own copy of the
    // store and the parent's stays as it was. An index that is absent or can't be parsed counts as
    // empty, so the polling goes on.
    const auto listed = [&] {
        const auto read = read_file(dir / "index.json");
        if (!read) return std::size_t{0};
        const auto index = json::parse<Index>(*read);
        return index ? index->files.size() : 0;
    };
    const auto part_files = [&] {
        return std::ranges::count_if(test::file_names(dir / "files"),
                                     [](const std::string& name) { return name.ends_with(".part"); });
    };

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A thread of its own, so that no connection of the parent's is shared.
        std::thread([&] {
            Heard heard;
            run_offline_sync(
                SyncInputs{.client = *client, .library = {*albums, *tracks, true}, .store = store}, heard);
        }).join();
        // Ends the child without destructors or exit handlers. A normal return would run the
        // test's clean-up in the child as well, on things that the parent still uses.
        std::_Exit(0);
    }
    bool caught = false;
    for (int i = 0; i < 400 && !caught; ++i) {
        // Both conditions are needed: a listed file proves that the first track was finished, and
        // a partial file that the next one is under way. The wait is bounded at 400 times 50 ms,
        // or 20 seconds.
        caught = listed() >= 1 && part_files() > 0;
        if (!caught) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Checked only after the child has been killed and waited for, so that a failure here leaves
    // no process behind.
    ASSERT_TRUE(caught) << "the run was not caught in the middle of a track";

    // Takes away the throttle, which was set without an end and would slow the finishing run as
    // well.
    server->reset();
    auto reopened = std::make_shared<SharedOfflineStore>(OfflineStore::open("demo@x"));
    // Nothing but the opening of the store has run since the kill, so it is the opening that must
    // clear partial files.
    EXPECT_EQ(part_files(), 0);
    reopened->with([&](const OfflineStore& s) {
        EXPECT_EQ(s.index.files.size(), 1U);
        for (const auto& [id, file] : s.index.files) EXPECT_TRUE(s.kept_file_path(id)) << id;
    });
    Heard heard;
    // Uses the reopened store. The fixture's own store still has the index from before the fork
    // and would fetch the first track again.
    const SyncSummary finished = run_offline_sync(
        SyncInputs{.client = *client, .library = {*albums, *tracks, true}, .store = reopened}, heard);
    EXPECT_EQ(finished.saved, static_cast<std::uint64_t>(album_tracks - 1));
    ASSERT_TRUE(finished.final_plan);
    EXPECT_EQ(finished.final_plan->files.size(), static_cast<std::size_t>(album_tracks));
}

TEST(SyncToast, TellsHowTheRunEnded) {
    const auto summary = [](std::uint64_t saved, std::uint64_t failed) {
        return SyncSummary{saved, failed, {}, {}};
    };
    // A run of saves alone is announced only with the first flag set and the second clear. A
    // failure is announced even with the first flag clear.
    EXPECT_EQ(sync_summary_toast(summary(1, 0), true, false), "Saved 1 track for offline playback");
    EXPECT_EQ(sync_summary_toast(summary(3, 0), true, false), "Saved 3 tracks for offline playback");
    EXPECT_EQ(sync_summary_toast(summary(3, 0), false, false), std::nullopt);
    EXPECT_EQ(sync_summary_toast(summary(3, 0), true, true), std::nullopt);
    EXPECT_EQ(sync_summary_toast(summary(2, 1), false, false), "Offline sync: 2 saved, 1 failed");
}

TEST(FormatRules, ChooseTheDeliveredFormAndItsFileName) {
    const SubsonicClient client{"http://music.example/", "u", "s", "t"};
    struct Case {
        std::optional<std::string> suffix;
        FormatClass format;
        std::string query;
        std::optional<std::string> delivered;
    };
    // The suffix is classed without regard to case, but an unchanged file keeps its spelling,
    // "Flac", while a transcode takes the new format's name. The slash in the id must be escaped
    // to stay within the query value.
    const Case cases[] = {
        {std::nullopt, FormatClass::Unchanged, "id=a%2Fb&format=raw", std::nullopt},
        {"Flac", FormatClass::Unchanged, "id=a%2Fb&format=raw", "Flac"},
        {"OGG", FormatClass::AsMp3, "id=a%2Fb&format=mp3&maxBitRate=320", "mp3"},
        {"dsf", FormatClass::AsFlac, "id=a%2Fb&format=flac", "flac"},
    };
    for (const Case& c : cases) {
        const FormatClass format = suffix_format_class(c.suffix);
        EXPECT_EQ(format, c.format) << c.suffix.value_or("none");
        EXPECT_THAT(stream_url_for(client, format, "a/b"), testing::EndsWith("&f=json&" + c.query));
        EXPECT_EQ(delivered_suffix(format, c.suffix), c.delivered);
    }
    EXPECT_EQ(kept_file_name("tr-1", std::nullopt), "tr-1-" + short_digest("tr-1", 4));
    // Neither the id nor the suffix may bring a path separator into the name: the id gives way to
    // "track", and "m/p3" becomes "mp3". The digest is taken from the untouched id, so two ids
    // that are both replaced still get different names, as the next line checks.
    EXPECT_EQ(kept_file_name("../é", "m/p3"), "track-" + short_digest("../é", 4) + ".mp3");
    EXPECT_NE(kept_file_name("é", "mp3"), kept_file_name("ü", "mp3"));
}

}  // namespace
}  // namespace vantor
