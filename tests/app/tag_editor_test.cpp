#include "app/tag_editor.hpp"

#include "app/vantor_view.hpp"
#include "metadata/staging_notes.hpp"
#include "metadata/tag_reader.hpp"
#include "server/library_sync.hpp"
#include "server/nd_session.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/metadata/audio_fixture.hpp"
#include "support/metadata/fake_trash.hpp"
#include "support/player/fake_audio.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace vantor {
namespace {

using test::Container;
using testing::ElementsAre;
using testing::HasSubstr;

// The decisions first, without files or threads.

TagValues values_with(std::string album, std::string genres, std::optional<CoverImage> picture = {}) {
    // The other tags keep their defaults, so files built here can differ in album, genres and
    // picture alone.
    TagValues values;
    values.album = std::move(album);
    values.genres = std::move(genres);
    values.picture = std::move(picture);
    return values;
}

// The comparison between files is exact: "Dub" and "Dub " count as different, although a save
// trims what was typed. The picture follows another rule, as files without one don't make it
// mixed.
TEST(TagEditorForm, FilesThatDisagreeByOneSpaceMakeAMixedField) {
    const CoverImage cover{"png bytes", "image/png", 4, 4};
    const std::vector<TagValues> files = {values_with("Night", "Dub"), values_with("Night", "Dub "),
                                          values_with("Night", "Dub", cover)};
    const MergedAlbum merged = merge_album_values(files);
    // The merged values are reached by position, 0 for the album and 6 for the genres, so a new
    // order of the album fields has to be followed here. An empty optional stands for files that
    // disagree, which is not the same as an empty string they all share.
    EXPECT_EQ(merged.values[0], "Night");
    EXPECT_EQ(merged.values[6], std::nullopt) << "genres";
    EXPECT_EQ(merged.picture, cover) << "the first file that has a picture";

    const EditorForm form = album_form(merged);
    ASSERT_EQ(form.fields.size(), album_field_count);
    const FormField& genres = *form.field(FormKey::Genres);
    EXPECT_TRUE(genres.mixed);
    // The text stays empty and only the placeholder tells of the mix. A text such as the first
    // file's genres would look like a value that the user wants in all files.
    EXPECT_EQ(genres.text, "");
    EXPECT_EQ(genres.placeholder, "— multiple values —");
    EXPECT_EQ(form.field(FormKey::AlbumArtist)->placeholder, "Artist (; separates multiple)");
    EXPECT_EQ(form.field(FormKey::Title), nullptr) << "an album edit has no track fields";

    // One file can't disagree with itself, so the mixed state has to come from the comparison and
    // not from the kind of form.
    const EditorForm single = album_form(merge_album_values(std::span(files).first(1)));
    EXPECT_TRUE(std::ranges::none_of(single.fields, &FormField::mixed));
}

TEST(TagEditorForm, ASaveWritesWhatChangedAndLeavesUntouchedMixedFieldsAlone) {
    // In `written`, no value means the tag is left alone and an empty string means it is cleared.
    // An emptied field gives the second when the files agreed, but the first when they were mixed,
    // since there empty is also how the field started.
    struct Case {
        const char* what;
        bool mixed;
        std::string baseline;
        std::string typed;
        std::optional<std::string> written;
    };
    const Case cases[] = {
        {"untouched", false, "Dub", "Dub", std::nullopt},
        {"spaces around the same value", false, "Dub", "  Dub\t", std::nullopt},
        {"a new value, trimmed", false, "Dub", " Techno ", "Techno"},
        {"cleared", false, "Dub", "", ""},
        {"a mixed field left empty", true, "", "", std::nullopt},
        {"a mixed field holding only spaces", true, "", "   ", std::nullopt},
        {"a mixed field typed into", true, "", "House", "House"},
    };
    for (const Case& c : cases) {
        EditorForm form;
        // The form holds this one field, so has_changes can only answer for the genres. It must
        // say no for a value that differs from the baseline by outer spaces alone, or such a save
        // would rewrite files for nothing.
        form.fields.push_back(
            FormField{.key = FormKey::Genres, .baseline = c.baseline, .text = c.typed, .mixed = c.mixed});
        const TagEdit edit = form_changes(form);
        EXPECT_EQ(edit.genres, c.written) << c.what;
        EXPECT_EQ(has_changes(edit), c.written.has_value()) << c.what;
    }

    // No field differs from its baseline in a form made of empty tags, which leaves the cover as
    // the one possible change.
    EditorForm cover_only = track_form(TagValues{});
    cover_only.cover_change = RemoveCover{};
    const TagEdit edit = form_changes(cover_only);
    EXPECT_EQ(edit, TagEdit{.cover = RemoveCover{}});
    EXPECT_TRUE(has_changes(edit)) << "removing the cover alone is a change";
}

TEST(TagEditorForm, TheSyncedPathOfATrackWinsOverTheOneTheServerMadeUp) {
    // t1 is both in the index and in the list, t2 in the list alone, and t3 has no path anywhere.
    // The three ways to end are thus a replaced path, a kept path and a skipped track.
    Track synced{.id = "t1", .title = "One"};
    synced.path = "/music/Artist/Album/01 One.flac";
    Track unsynced_only{.id = "t2", .title = "Two"};
    unsynced_only.path = "/music/Artist/Album/02 Two.flac";
    const TrackIndex index(std::vector<Track>{synced});

    // The same id with a relative path: the index is asked by id, and its absolute path takes the
    // place of this one.
    Track made_up = synced;
    made_up.path = "Artist/Album/01 - One.flac";
    const Track no_path{.id = "t3", .title = "Three"};
    const KnownFiles known = album_files(std::vector<Track>{made_up, unsynced_only, no_path}, index);
    EXPECT_THAT(known.paths, ElementsAre(*synced.path, *unsynced_only.path));
    // A track without a path is counted, not treated as a failure, and the paths of the others
    // keep the order of the list.
    EXPECT_EQ(known.skipped, 1U);
}

TEST(TagEditorForm, TheToastCountsFilesAndTellsOfTheRescanOrTheFolderCover) {
    // The count takes the singular for 1 alone, so 0 reads "files". A warning displaces the note
    // about the rescan: the last case passes true for the rescan and still shows only the warning.
    EXPECT_EQ(saved_toast({1, std::nullopt}, false), "Saved tags to 1 file");
    EXPECT_EQ(saved_toast({0, std::nullopt}, false), "Saved tags to 0 files");
    EXPECT_EQ(saved_toast({12, std::nullopt}, true), "Saved tags to 12 files · Rescanning Navidrome…");
    EXPECT_EQ(saved_toast({3, "the folder was odd"}, true), "Saved tags to 3 files, but the folder was odd");
}

TEST(TagEditorForm, WaitsForTheRescanAtMostFourSeconds) {
    // Time moves only when the pause function advances this clock, so four seconds of waiting take
    // no real time.
    test::ManualClock clock;
    std::vector<std::chrono::milliseconds> pauses;
    const auto pause = [&](std::chrono::milliseconds length) {
        pauses.push_back(length);
        clock.advance(length);
    };
    int asked = 0;
    wait_for_scan(
        clock, [&] { return ++asked, true; }, pause, CancelFlag());
    // Each round pauses a quarter of a second and then asks. The 16th pause brings the clock to 16
    // × 0.25 s = 4 s, where the limit ends the wait before another question, hence one pause more
    // than questions.
    EXPECT_EQ(asked, 15) << "at 0.25 s, 0.5 s, … 3.75 s";
    EXPECT_EQ(pauses.size(), 16U);

    pauses.clear();
    asked = 0;
    wait_for_scan(
        clock, [&] { return ++asked < 3; }, pause, CancelFlag());
    EXPECT_EQ(asked, 3) << "a scan that ends ends the wait";

    // The flag is set before the wait begins, and not even the first question may be asked: a quit
    // must not wait for a server's answer.
    CancelFlag quitting;
    quitting.cancel();
    asked = 0;
    wait_for_scan(
        clock, [&] { return ++asked, true; }, pause, quitting);
    EXPECT_EQ(asked, 0);
}

// The editor in the player, on real files.

int argc = 1;
// QCoreApplication wants a writable char**, so the name is an array and not a string literal.
// These live at namespace scope because the application goes on using argc and argv for as long as
// it exists.
char program[] = "app_tests";
char* argv[] = {program, nullptr};

/// Remembers what it was asked to show, and on which thread the trash was used.
class FakeFileManager final : public FileManager {
  public:
    void reveal(const Path& path) override { revealed.push_back(path); }
    std::vector<Path> revealed;
};

// Passes each call on to a FakeTrash and notes the thread it came from. The main thread is taken
// to be the one that builds this object, so build it in the fixture and not in a worker.
class ThreadCheckingTrash final : public Trash {
  public:
    explicit ThreadCheckingTrash(Path folder) : inner(std::move(folder)) {}
    Result<void> move_to_trash(const Path& path) override {
        // The flag is sticky: once a call has come from the main thread, later calls from a worker
        // don't clear it. Read it after the save has ended, as the worker writes it.
        on_main_thread = on_main_thread || std::this_thread::get_id() == main_thread;
        return inner.move_to_trash(path);
    }
    test::FakeTrash inner;
    std::thread::id main_thread = std::this_thread::get_id();
    bool on_main_thread = false;
};

// Holds one running view with fake audio, keychain, trash and file manager around real files. The
// helpers build on each other: album() gives the library its tracks, open_album() needs them, and
// save() needs an open editor.
class TagEditing : public testing::Test {
  protected:
    void SetUp() override {
        view = std::make_unique<VantorView>(
            Platform{clock, std::make_shared<test::FakeAudio>(), keychain, trash, files});
    }

    void TearDown() override {
        // A test may have shut down and dropped its view already, which leaves a null pointer
        // here. Otherwise the flush ends the background work while the application and the
        // temporary home still exist.
        if (view) view->flush_on_quit();
    }

    TagEditor& editor() { return view->tag_editor(); }
    // Only for an open editor, because the state is dereferenced unchecked. A wait that may see
    // the editor close has to test editor().state() first, as save() does.
    const TagEditor::State& state() { return *editor().state(); }
    // This also needs the form to be there, so call it once the load is Ready.
    const EditorForm& form() { return *state().form; }

    /// Audio files of an album in one folder, with the tags given, known to the library as synced.
    std::vector<std::string> album(const std::vector<std::pair<Container, test::Tags>>& recipes,
                                   double seconds = 1.0) {
        // The ids and names follow from the position, and the tests rely on them: the first recipe
        // becomes track t1 in file 01 with the container's extension, the second t2 in file 02,
        // all under album al1.
        std::filesystem::create_directories(music);
        std::vector<Track> tracks;
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < recipes.size(); ++i) {
            const auto& [container, tags] = recipes[i];
            const Path path = music / fmt::format("{:02}{}", i + 1, test::extension_of(container));
            test::make_audio(path, {.container = container, .tags = tags, .seconds = seconds});
            Track track{.id = fmt::format("t{}", i + 1), .title = fmt::format("Track {}", i + 1)};
            track.albumId = "al1";
            track.track = static_cast<std::uint32_t>(i + 1);
            track.path = path.native();
            tracks.push_back(track);
            paths.push_back(path.native());
        }
        // The library takes the tracks in later, on the event loop, so the helper waits until the
        // full library shows them. It compares the count alone, so a second album of the same size
        // in one test would not be waited for. The check is an EXPECT because an ASSERT can't be
        // used in a function that returns a value.
        view->library().install_tracks(std::make_shared<const std::vector<Track>>(tracks));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return view->library().full_library()->tracks.tracks.size() == tracks.size(); }));
        return paths;
    }

    void open_album() {
        // The id is the one album() gives its tracks. A failed ASSERT in this helper or in save()
        // leaves only the helper, and the test itself goes on.
        view->open_metadata_editor_for_album("al1", "Night Works");
        ASSERT_TRUE(QTest::qWaitFor([&] { return state().load != TagEditor::Reading; }));
        ASSERT_EQ(state().load, TagEditor::Ready) << state().failure;
    }

    /// Saves and waits for the save's end.
    void save() {
        editor().save_metadata_editor();
        // A save ends in one of two ways: the editor closes and its state is gone, or it stays
        // open with `saving` false and a message. The first has to be tested first, since state()
        // needs an open editor.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor().state() || !state().saving; }, 30000));
    }

    std::vector<std::string> bytes_of(const std::vector<std::string>& paths) {
        std::vector<std::string> bytes;
        for (const std::string& path : paths) bytes.push_back(test::file_bytes(path));
        return bytes;
    }

    // The order of the members matters. The trash and the music folder are built from home, and
    // the view, declared last, is destroyed first, while all it was handed is still alive.
    test::TempHome home;
    QCoreApplication application{argc, argv};
    test::ManualClock clock;
    test::Keychain keychain;
    std::shared_ptr<ThreadCheckingTrash> trash = std::make_shared<ThreadCheckingTrash>(home / "trash");
    std::shared_ptr<FakeFileManager> files = std::make_shared<FakeFileManager>();
    Path music = home / "Music" / "Night Works";
    std::unique_ptr<VantorView> view;
};

TEST_F(TagEditing, AnAlbumOfEveryFormatGetsWhatWasTypedAndKeepsEachFilesOwnMixedValues) {
    const Container containers[] = {Container::Flac, Container::Mp3v23, Container::Mp3v24,
                                    Container::M4a,  Container::Ogg,    Container::Wav};
    // Album and date are the same in all files and may be typed over. Title and genre differ from
    // file to file, so a value that spills from one file into another would show.
    std::vector<std::pair<Container, test::Tags>> recipes;
    for (std::size_t i = 0; i < std::size(containers); ++i) {
        recipes.push_back({containers[i],
                           {{"title", fmt::format("Song {}", i)},
                            {"album", "Old Album"},
                            {"genre", fmt::format("Genre {}", i)},
                            {"date", "2019"}}});
    }
    const auto paths = album(recipes);
    // The checksums are of the decoded sound and not of the file, whose bytes have to change when
    // tags are written.
    std::vector<std::string> sounds;
    for (const std::string& path : paths) sounds.push_back(test::decoded_md5(path));

    open_album();
    EXPECT_EQ(state().files, paths);
    EXPECT_FALSE(form().field(FormKey::AlbumTitle)->mixed);
    EXPECT_EQ(form().field(FormKey::AlbumTitle)->text, "Old Album");
    EXPECT_TRUE(form().field(FormKey::Genres)->mixed);

    // The spaces around the name are typed on purpose: the files must end up with "New Album"
    // without them.
    editor().set_field_text("album_title", "  New Album ");
    editor().set_field_text("date", "2021-05-01");
    save();
    EXPECT_FALSE(editor().is_open());
    EXPECT_EQ(view->notices().toast_text(), "Saved tags to 6 files") << "signed out: no rescan";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto tags = test::probe_tags(paths[i]);
        EXPECT_EQ(tags.at("album"), "New Album") << paths[i];
        EXPECT_EQ(tags.at("genre"), fmt::format("Genre {}", i)) << paths[i];
        EXPECT_EQ(tags.at("title"), fmt::format("Song {}", i)) << paths[i];
        EXPECT_EQ(test::decoded_md5(paths[i]), sounds[i]) << paths[i];
    }
    EXPECT_TRUE(test::file_names(music).size() == paths.size()) << "no staged copy is left";
}

TEST_F(TagEditing, AFailedSaveShowsWhyChangesNoFileAndKeepsWhatWasTyped) {
    const test::Tags tags = {{"album", "Old Album"}};
    const auto paths = album({{Container::Flac, tags}, {Container::Mp3v24, tags}, {Container::Flac, tags}});
    open_album();
    editor().set_field_text("album_title", "New Album");
    editor().set_field_text("catalog_number", "NW012");
    // The third file is no longer audio by the time of the save.
    test::put_file(paths[2], std::string(4000, 'a') + "\nnot audio at all\n");
    // Taken after the third file was spoiled, so the comparison covers that file too, as the save
    // found it.
    const auto before = bytes_of(paths);

    save();
    ASSERT_TRUE(editor().is_open());
    EXPECT_EQ(editor().state()->message,
              "can't open " + paths[2] + ": not a readable audio file (no files were changed)");
    // A second field that no file had is checked along with the album: a failure may not lose any
    // of the typing.
    EXPECT_EQ(form().field(FormKey::AlbumTitle)->text, "New Album");
    EXPECT_EQ(form().field(FormKey::CatalogNumber)->text, "NW012");
    EXPECT_EQ(bytes_of(paths), before);
    EXPECT_EQ(test::file_names(music).size(), paths.size()) << "no staged copy is left";
    EXPECT_EQ(view->notices().toast_text(), std::nullopt);

    // Mended, the same form saves.
    test::make_audio(paths[2], {.container = Container::Flac, .tags = tags});
    // The editor was never closed, so this saves the text typed before the failure without typing
    // or reading anything again.
    save();
    EXPECT_FALSE(editor().is_open());
    EXPECT_EQ(test::probe_tags(paths[2]).at("album"), "New Album");
}

TEST_F(TagEditing, WhileASaveRunsTheEditorStaysAndQuitWaitsForIt) {
    const test::Tags tags = {{"album", "Old Album"}};
    // Long enough that its copies take a while.
    const auto paths = album({{Container::Flac, tags}, {Container::Flac, tags}, {Container::Flac, tags}}, 60);
    open_album();
    editor().set_field_text("album_title", "New Album");
    QSignalSpy closed(&editor(), &TagEditor::closed);

    editor().save_metadata_editor();
    // No event is handled between the call and this check, so `saving` has to be set within the
    // call itself. The calls below depend on it.
    ASSERT_TRUE(state().saving);
    EXPECT_TRUE(editor().editor_key_down(Qt::Key_Escape, 0)) << "Escape is taken";
    // From here each call would end or alter the edit: close it, open another album over it,
    // remove the cover, pick a new one. All must be refused while files are being written, and the
    // checks after them look for a trace of each.
    editor().close_metadata_editor();
    view->open_metadata_editor_for_album("al2", "Another");
    editor().remove_editor_cover();
    editor().pick_editor_cover();
    EXPECT_EQ(state().target.name(), "Night Works");
    EXPECT_TRUE(state().saving);
    EXPECT_TRUE(std::holds_alternative<KeepCover>(form().cover_change));
    EXPECT_EQ(closed.count(), 0);

    // The window goes on: its loop turns while the files are written.
    int turns_while_saving = 0;
    QTimer turn;
    // A timer of zero fires whenever the loop is free. Each turn adds 1 only if the save still
    // runs, so a save that blocked the main thread would leave the count at 0. is_open() comes
    // first because state() needs an open editor.
    QObject::connect(&turn, &QTimer::timeout,
                     [&] { turns_while_saving += editor().is_open() && state().saving; });
    turn.start(0);
    QTest::qWait(20);
    turn.stop();
    EXPECT_GT(turns_while_saving, 0);

    // The tags are read straight after this with no wait, so the flush may return only when the
    // save has finished.
    view->flush_on_quit();
    for (const std::string& path : paths) EXPECT_EQ(test::probe_tags(path).at("album"), "New Album") << path;
    view.reset();
}

TEST_F(TagEditing, ANewCoverIsEmbeddedReplacesTheFolderImageAndTheServerRescans) {
    const test::StandIn server;
    const auto session = navidrome_login(server.url(), "demo", "demo");
    ASSERT_TRUE(session);
    // The client makes the view signed in, and that is what lets the save ask for a rescan.
    view->session().set_subsonic_client(session->subsonic_client());
    const test::Tags tags = {{"album", "Old Album"}};
    const auto paths = album({{Container::Flac, tags}, {Container::M4a, tags}});
    // The old image is a JPEG and the new one a PNG, so the cover can't just be overwritten: a
    // file with another ending appears and the old one has to go to the trash.
    const std::string old_cover = test::make_image("mjpeg", 40, 40);
    test::put_file(music / "cover.jpg", old_cover);
    const std::string new_cover = test::make_image("png", 64, 48);
    test::put_file(home / "picked.png", new_cover);
    QSignalSpy stale(&editor(), &TagEditor::covers_changed);

    open_album();
    editor().pick_editor_cover();
    editor().load_editor_cover(QString::fromStdString((home / "picked.png").native()));
    // The preview may already show the folder's image, so the wait is for one marked as new.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().cover_preview && form().cover_preview->is_new; }));
    EXPECT_EQ(form().cover_preview->image.width, 64U);
    save();

    EXPECT_EQ(view->notices().toast_text(), "Saved tags to 2 files · Rescanning Navidrome…");
    EXPECT_EQ(server.requests_to("/rest/startScan").size(), 1U);
    // One scan is started for the whole save, while the number of questions about its progress is
    // left open.
    EXPECT_GE(server.requests_to("/rest/getScanStatus").size(), 1U);
    EXPECT_EQ(test::file_bytes(music / "cover.png"), new_cover);
    EXPECT_FALSE(std::filesystem::exists(music / "cover.jpg"));
    EXPECT_THAT(trash->inner.moved, ElementsAre("cover.jpg"));
    EXPECT_FALSE(trash->on_main_thread) << "the save runs off the main thread";
    for (const std::string& path : paths) {
        const auto values = read_tags_for_editor(path);
        ASSERT_TRUE(values) << values.error();
        ASSERT_TRUE(values->picture) << path;
        EXPECT_EQ(values->picture->bytes, new_cover) << path;
        // The folder's cover.png now has the same bytes as the embedded picture, so equal bytes
        // alone would prove nothing. This tells that the picture came from the audio file itself.
        EXPECT_FALSE(values->picture_from_folder) << path;
    }
    // Two files were written but the signal comes once for the save.
    EXPECT_EQ(stale.count(), 1);
}

TEST_F(TagEditing, ATrackShowsTheFolderImageWhichItCannotRemoveAndSavesOnlyItsOwnFile) {
    const auto paths = album({{Container::Mp3v23, {{"title", "Old"}, {"artist", "A; B"}}},
                              {Container::Mp3v23, {{"title", "Other"}}}});
    // The audio files have no picture of their own, so the form falls back on this one. It belongs
    // to the whole folder, and removing it from one track's form leaves the cover as it was.
    test::put_file(music / "cover.png", test::make_image("png", 20, 20));
    view->open_metadata_editor_for_track("t1", "Track 1", "al1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().load == TagEditor::Ready; }));
    EXPECT_EQ(form().fields.size(), form_key_count);
    EXPECT_EQ(form().field(FormKey::Title)->text, "Old");
    EXPECT_EQ(form().field(FormKey::AlbumArtist)->placeholder, "Album artist");
    EXPECT_TRUE(form().cover_from_folder);
    editor().remove_editor_cover();
    EXPECT_TRUE(std::holds_alternative<KeepCover>(form().cover_change));

    editor().reveal_editor_path();
    EXPECT_THAT(files->revealed, ElementsAre(Path(paths[0])));

    EXPECT_FALSE(editor().editor_key_down(Qt::Key_Return, 0)) << "Return alone passes on";
    editor().set_field_text("title", "New");
    // The same key with Control starts the save, so the title has to be set before it.
    EXPECT_TRUE(editor().editor_key_down(Qt::Key_Return, Qt::ControlModifier));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor().is_open(); }, 30000));
    EXPECT_EQ(view->notices().toast_text(), "Saved tags to 1 file");
    EXPECT_EQ(test::probe_tags(paths[0]).at("title"), "New");
    EXPECT_EQ(test::probe_tags(paths[1]).at("title"), "Other");

    view->open_metadata_editor_for_track("t2", "Track 2", "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().load == TagEditor::Ready; }));
    // Nothing was typed, so there is nothing to write: the editor closes within the call, and the
    // check after it needs no wait.
    editor().save_metadata_editor();
    EXPECT_FALSE(editor().is_open());
    EXPECT_EQ(view->notices().toast_text(), "No metadata changes to save");
}

TEST_F(TagEditing, SaysWhyTheFilesCannotBeOpened) {
    const auto open_and_read = [&](auto open) {
        open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return state().load != TagEditor::Reading; }));
        // Returned by value, because the next open replaces the state this text belongs to.
        return state().failure;
    };
    EXPECT_EQ(open_and_read([&] { view->open_metadata_editor_for_album("al9", "Unknown"); }),
              "Sign in to Navidrome to look up track file paths.");
    EXPECT_EQ(open_and_read([&] { view->open_metadata_editor_for_track("t9", "Unknown", ""); }),
              "Sign in to Navidrome to look up track file path.");
    EXPECT_TRUE(state().files.empty());

    // These tracks have paths in the library, so the editor gets as far as the disk while signed
    // out, and the message names the one file that is gone.
    const auto paths = album({{Container::Flac, {}}, {Container::Flac, {}}});
    std::filesystem::remove(paths[1]);
    EXPECT_EQ(open_and_read([&] { view->open_metadata_editor_for_album("al1", "Night Works"); }),
              "Audio file not found on disk: " + paths[1]);
    editor().close_metadata_editor();
    EXPECT_FALSE(editor().is_open());
}

// A save cut short by a kill leaves a full hidden copy of each file beside it: the next start
// removes them.
TEST_F(TagEditing, AStartRemovesTheCopiesThatAKilledSaveLeft) {
    const std::vector<std::string> paths = album({{Container::Flac, {{"title", "Old"}}}});
    const Path left = music / ".01.flac.vantor-tmp-1-2-3";
    // A real second process is needed, because what it leaves behind must belong to a process that
    // is no longer running.
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        // The note stays in a variable up to _exit, which runs no destructors. The child must
        // leave this way, or it would also run the cleanup of the test program it was forked from.
        auto note = StagingNote::write(left);
        test::put_file(left, test::file_bytes(paths[0]));
        ::_exit(note ? 0 : 1);  // as a kill would: the note stays
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    // Zero means that the child ended by itself with code 0, which it returns only if the note was
    // written.
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(std::filesystem::exists(left));

    // The assignment below builds the new view before it destroys the old one, so the old one has
    // to finish its work first.
    view->flush_on_quit();
    view = std::make_unique<VantorView>(
        Platform{clock, std::make_shared<test::FakeAudio>(), keychain, trash, files});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !std::filesystem::exists(left); }));
    // The song itself stays: the cleanup takes the hidden copy and nothing else.
    EXPECT_THAT(test::file_names(music), testing::ElementsAre("01.flac"));
}

TEST_F(TagEditing, AnotherServerDropsTheEditorAndWhatItWasReading) {
    album({{Container::Flac, {{"album", "Old Album"}}}});
    view->open_metadata_editor_for_album("al1", "Night Works");
    // No event is handled since the editor was opened, so the result of its read has not been
    // delivered yet.
    view->session().switch_to(std::nullopt);
    EXPECT_FALSE(editor().is_open());
    // Long enough for the late result to arrive, which must not bring the editor back.
    QTest::qWait(200);
    EXPECT_FALSE(editor().is_open()) << "the read of the old server's files lands nowhere";
}

TEST(EditorRead, APathTheServerMadeUpIsNoFileHereAndTheSyncedOneWins) {
    const test::StandIn server;
    auto session = navidrome_login(server.url(), "demo", "demo");
    ASSERT_TRUE(session);
    const SubsonicClient client = session->subsonic_client();
    const auto albums = fetch_library_albums(*session, CancelFlag());
    // Three things can be absent here: the answer, the list inside it, and an album in the list.
    ASSERT_TRUE(albums && *albums && !(*albums)->empty());
    const Album& album = (*albums)->front();
    const auto songs = client.get_album(album.id);
    ASSERT_TRUE(songs && !songs->empty());
    const Track& first = songs->front();
    ASSERT_TRUE(first.path && !Path(*first.path).is_absolute()) << "the server's own, relative";

    const EditTarget target{EditTarget::Album{album.id, album.name}};
    // Gives the failure's text, or "read" for a success, so that an unexpected success shows up as
    // a plain mismatch.
    const auto failure = [&](const TrackIndex& synced) {
        const EditorRead read = load_editor_values({}, target, client, synced);
        const auto* text = std::get_if<std::string>(&read.value);
        return text ? *text : std::string("read");
    };
    EXPECT_EQ(failure(TrackIndex()), "Audio file not found on disk: " + *first.path);

    Track synced = first;
    // Neither path exists here, so both reads fail, and the path in the message tells which one
    // was tried.
    synced.path = "/music/library/" + *first.path;
    EXPECT_EQ(failure(TrackIndex(std::vector<Track>{synced})),
              "Audio file not found on disk: " + *synced.path);
}

}  // namespace
}  // namespace vantor
