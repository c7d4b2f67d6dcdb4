/*
 * Drives the tag editor dialog with clicks and keys in a window, then reads the audio files back
 * to see what a save wrote. The fixture makes small audio files, installs tracks that point at
 * them, and shows the dialog over a view whose audio, trash and file manager are fakes. A test
 * usually calls album(), show(), one of the view's open functions and wait_until_read(), in that
 * order, before it touches the form. The trash blocks a save that replaces a folder image until
 * let_go(), which gives a test time to act while saving. Two tests at the top need no window and
 * check the header, path and caption texts alone.
 */
#include "app/qt_text.hpp"
#include "app/vantor_view.hpp"
#include "base/text.hpp"
#include "metadata/tag_reader.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/metadata/audio_fixture.hpp"
#include "support/metadata/fake_trash.hpp"
#include "support/player/fake_audio.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "ui/editor/editor_texts.hpp"
#include "ui/theme/theme.hpp"

#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>

// The tag editor's dialog in a real window, over the real editor and real files.

namespace vantor::test {
namespace {

using ui::cover_caption;
using ui::editor_header;
using ui::editor_path_line;

TEST(TagEditorTexts, TheHeaderCountsTheFilesOnceTheyAreKnown) {
    // The arguments are whether it is an album, the files and the skipped tracks. A zero leaves
    // its part out, so an album whose files are not known yet gets the bare heading.
    EXPECT_EQ(editor_header(false, 1, 0), "EDIT TRACK METADATA");
    EXPECT_EQ(editor_header(true, 0, 0), "EDIT ALBUM METADATA");
    EXPECT_EQ(editor_header(true, 12, 0), "EDIT ALBUM METADATA · 12 TRACKS");
    EXPECT_EQ(editor_header(true, 10, 2), "EDIT ALBUM METADATA · 10 TRACKS · 2 SKIPPED (NO FILE PATH)");

    const std::vector<std::string> files = {"/music/Artist/Album/01.flac", "/music/Artist/Album/02.flac"};
    // An album shows the folder of its first file, a track the file itself. A bare file name has
    // no folder to show and comes back whole, and no files give an empty line.
    EXPECT_EQ(editor_path_line(true, files), "/music/Artist/Album");
    EXPECT_EQ(editor_path_line(false, files), "/music/Artist/Album/01.flac");
    EXPECT_EQ(editor_path_line(true, {"01.flac"}), "01.flac");
    EXPECT_EQ(editor_path_line(true, {}), "");
}

TEST(TagEditorTexts, TheCaptionSaysWhereTheCoverComesFromAndWhatItIs) {
    struct Case {
        const char* mime;
        std::uint32_t width, height;
        bool is_new;
        const char* caption;
    };
    // The size appears only when both sides are known: 600 by 0 gives just "WEBP". The last case
    // pins the caption for a type other than the three before it, which reads "JPEG".
    const Case cases[] = {
        {"image/png", 1200, 1200, true, "New · 1200×1200 · PNG"},
        {"image/webp", 600, 0, false, "WEBP"},
        {"image/gif", 0, 0, true, "New · GIF"},
        {"image/tiff", 300, 200, false, "300×200 · JPEG"},
    };
    for (const Case& c : cases) {
        EditorForm form;
        form.cover_preview = CoverPreview{CoverImage{"x", c.mime, c.width, c.height}, c.is_new};
        EXPECT_EQ(cover_caption(form), c.caption) << c.mime;
    }
    // The same form is captioned twice: as folder art, where neither size nor type is told, and
    // then with a picked image. `cover_from_folder` stays true throughout, so the change has to
    // take precedence over it.
    EditorForm folder;
    folder.cover_from_folder = true;
    folder.cover_preview = CoverPreview{CoverImage{"x", "image/png", 20, 20}, false};
    EXPECT_EQ(cover_caption(folder), "Album folder art");
    folder.cover_change = NewCover{"y", "image/png"};
    folder.cover_preview->is_new = true;
    EXPECT_EQ(cover_caption(folder), "New · 20×20 · PNG") << "a picked image replaces the folder's";

    // The removal is told from the change alone, as this form has no preview.
    EditorForm removed;
    removed.cover_change = RemoveCover{};
    EXPECT_EQ(cover_caption(removed), "Will remove cover");
    EXPECT_EQ(cover_caption(EditorForm{}), "No cover art");
}

/// A trash that holds the save at its folder cover step until it is let go.
class HeldTrash final : public Trash {
  public:
    explicit HeldTrash(Path folder) : inner_(std::move(folder)) {}
    Result<void> move_to_trash(const Path& path) override {
        std::unique_lock lock(mutex_);
        // The predicate covers a let_go() that came before the wait as well as spurious wakeups.
        // `let_go_` is never set back, so later moves pass at once.
        released_.wait(lock, [&] { return let_go_; });
        return inner_.move_to_trash(path);
    }
    void let_go() {
        const std::lock_guard lock(mutex_);
        let_go_ = true;
        released_.notify_all();
    }

  private:
    FakeTrash inner_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool let_go_ = false;
};

// Records the paths it is asked to reveal instead of opening anything, so a test can compare them.
class NoFileManager final : public FileManager {
  public:
    void reveal(const Path& path) override { revealed.push_back(path); }
    std::vector<Path> revealed;
};

// The dialog alone on a plain background. `view` is a required property, so the window has to be
// created with it, as show() does.
constexpr auto modal_qml = R"(
    import QtQuick
    import Vantor
    Rectangle {
        required property VantorView view
        anchors.fill: parent
        color: Theme.background
        TagEditorModal { editor: parent.view.tag_editor }
    }
)";

class TagEditorModal : public testing::Test {
  protected:
    // The application has to exist before the theme and the view are used. Setting the scheme here
    // starts each test dark, whatever the one before left.
    TagEditorModal() {
        ensure_gui_application();
        ui::Theme::instance().apply(ui::ColorScheme::PlainDark, std::nullopt, std::nullopt);
        view = std::make_unique<VantorView>(
            Platform{clock, std::make_shared<FakeAudio>(), keychain, trash, files});
    }

    ~TagEditorModal() override {
        // The order matters. A save still blocked in the trash is released first, for a test may
        // fail before it does so itself; then the window goes, as its QML refers to the view,
        // which is flushed last.
        trash->let_go();
        window.reset();
        view->flush_on_quit();
    }

    void show(QSize size = {900, 720}) {
        window = std::make_unique<QmlView>(modal_qml, QVariantMap{{"view", QVariant::fromValue(view.get())}},
                                           size);
    }

    /// Tracks of album "al1" in one folder; a recipe without a container is a track without a file.
    std::vector<std::string> album(const std::vector<std::optional<std::pair<Container, Tags>>>& recipes) {
        std::filesystem::create_directories(music);
        std::vector<Track> tracks;
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < recipes.size(); ++i) {
            Track track{.id = fmt::format("t{}", i + 1), .title = fmt::format("Track {}", i + 1)};
            track.albumId = "al1";
            track.track = static_cast<std::uint32_t>(i + 1);
            if (recipes[i]) {
                const Path path = music / fmt::format("{:02}{}", i + 1, extension_of(recipes[i]->first));
                make_audio(path, {.container = recipes[i]->first, .tags = recipes[i]->second});
                track.path = path.native();
                paths.push_back(path.native());
            }
            tracks.push_back(track);
        }
        install(std::move(tracks));
        return paths;
    }

    void install(std::vector<Track> tracks) {
        // Taken before the move, which leaves `tracks` without a dependable size.
        const std::size_t count = tracks.size();
        view->library().install_tracks(std::make_shared<const std::vector<Track>>(std::move(tracks)));
        // The full library is not relied on to be there when install_tracks returns, so the count
        // is awaited. A failure here ends this helper only, not the test that called it.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view->library().full_library()->tracks.tracks.size() == count; }));
    }

    TagEditor& editor() { return view->tag_editor(); }

    // Waits for the reading to end, not for it to succeed: a failed read ends the wait as well.
    // The settle then lets the form catch up with the new state.
    void wait_until_read() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return editor().state() && editor().state()->load != TagEditor::Reading; }));
        window->settle();
    }

    /// Opens the window's file chooser, and hands the editor the image as the chooser would.
    void choose_cover(const Path& image) {
        window->click("meta-cover-pick");
        QObject* chooser = window->root().findChild<QObject*>("meta-cover-chooser");
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(chooser->property("visible").toBool()) << "the chooser opens";
        // Its answer, then its closing, which then finds no question open.
        editor().load_editor_cover(QString::fromStdString(image.native()));
        chooser->setProperty("visible", false);
        window->settle();
    }

    QString text_of(const char* name) { return window->find(name)->property("text").toString(); }
    bool shows(const char* name) {
        // A closed editor is not made.
        QQuickItem* item = window->find_if_made(name);
        return item != nullptr && item->isVisible();
    }

    // The order of these members is a rule. `trash` and `music` are initialized from `home`, and
    // `view` comes after what the constructor hands it, so it is destroyed before them; `window`
    // is last for the same reason.
    TempHome home;
    ManualClock clock;
    Keychain keychain;
    std::shared_ptr<NoFileManager> files = std::make_shared<NoFileManager>();
    std::shared_ptr<HeldTrash> trash = std::make_shared<HeldTrash>(home / "trash");
    Path music = home / "Music" / "Night Works";
    std::unique_ptr<VantorView> view;
    std::unique_ptr<QmlView> window;
};

TEST_F(TagEditorModal, AnAlbumIsReadEditedAndSavedByKeysAndNothingClosesItWhileItSaves) {
    // The two files agree on the album and differ in genre, which gives one plain and one mixed
    // field. The track between them has no file and is counted as skipped.
    const auto paths = album({{{Container::Flac, {{"album", "Old Album"}, {"genre", "Dub"}}}},
                              std::nullopt,
                              {{Container::Mp3v24, {{"album", "Old Album"}, {"genre", "Techno"}}}}});
    // A new cover, so that the save waits at the folder image until the trash lets it go.
    put_file(music / "cover.jpg", make_image("mjpeg", 20, 20));
    put_file(home / "picked.png", make_image("png", 24, 24));
    show();
    EXPECT_FALSE(shows("metadata-modal-card"));
    view->open_metadata_editor_for_album("al1", "Night Works");
    window->settle();
    EXPECT_TRUE(shows("metadata-modal-card"));
    EXPECT_EQ(text_of("meta-title"), "Night Works");
    // A quick read may be over already, so the texts of the reading state are checked only while
    // it lasts.
    if (editor().state()->load == TagEditor::Reading) {
        EXPECT_EQ(text_of("meta-header"), "EDIT ALBUM METADATA");
        EXPECT_FALSE(shows("meta-save"));
        EXPECT_FALSE(shows("meta-reveal-finder"));
    }
    wait_until_read();
    EXPECT_EQ(text_of("meta-header"), "EDIT ALBUM METADATA · 2 TRACKS · 1 SKIPPED (NO FILE PATH)");
    EXPECT_EQ(text_of("meta-path"), QString::fromStdString(music.native()));
    EXPECT_TRUE(shows("meta-reveal-finder"));
    EXPECT_EQ(window->find("meta-save")->property("label").toString(), "Save Tags");
    EXPECT_TRUE(shows("meta-mixed-genres"));
    EXPECT_FALSE(shows("meta-mixed-album_title"));
    EXPECT_EQ(window->find("meta-field-genres")->property("placeholder").toString(), "— multiple values —");
    QQuickItem* title = window->find("meta-field-album_title");
    EXPECT_EQ(title->property("text").toString(), "Old Album");
    EXPECT_TRUE(title->hasActiveFocus()) << "the form starts in its first field";

    choose_cover(home / "picked.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return text_of("meta-cover-caption") == "New · 24×24 · PNG"; }));
    // Control+A selects the old title so that typing replaces it. This needs the keys to be back
    // in the title field after the chooser closed.
    window->key(Qt::Key_A, Qt::ControlModifier);
    window->type_text("New Album");
    window->key(Qt::Key_Return);
    EXPECT_FALSE(editor().state()->saving) << "Return alone does not save";
    window->key(Qt::Key_Return, Qt::ControlModifier);
    // Read straight after the key press, so `saving` has to be set by the press itself and not by
    // a later event.
    ASSERT_TRUE(editor().state() && editor().state()->saving);
    EXPECT_EQ(window->find("meta-save")->property("label").toString(), "Saving…");
    // Every press here has to be ignored: four ways to close the dialog, a second save and another
    // cover. The point (10, 700) is near the lower left corner of the 900 by 720 window, beside
    // the card.
    window->key(Qt::Key_Escape);
    window->click("metadata-modal-backdrop", Qt::LeftButton, {10, 700});
    window->click("meta-cancel");
    window->click("meta-modal-close");
    window->click("meta-save");
    window->click("meta-cover-pick");
    EXPECT_TRUE(editor().is_open());
    EXPECT_TRUE(editor().state()->saving);
    // Nothing before this lets the trash go, so the save could not have finished during the
    // presses above.
    trash->let_go();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor().is_open(); }, 30000));
    window->settle();
    EXPECT_FALSE(shows("metadata-modal-card"));
    EXPECT_EQ(view->notices().toast_text(), "Saved tags to 2 files");
    // `paths[1]` is the third track's file, as the second track has none.
    EXPECT_EQ(probe_tags(paths[0]).at("album"), "New Album");
    EXPECT_EQ(probe_tags(paths[1]).at("genre"), "Techno") << "the untouched mixed field";
}

// In a window too low for the whole form, the field with the keys stays in view as Tab goes down
// it, and Page Down and Page Up scroll the form.
TEST_F(TagEditorModal, ALongFormFollowsTheKeysAndScrollsByThePage) {
    album({{{Container::Flac, {{"album", "Old Album"}}}}});
    show({900, 420});
    view->open_metadata_editor_for_album("al1", "Night Works");
    wait_until_read();
    QQuickItem* body = window->find("metadata-modal-body");
    const auto offset = [&] { return body->property("contentY").toDouble(); };
    // The furthest the form can scroll: its whole height less the part that shows. The test means
    // nothing if this is small, hence the check that follows.
    const double room = body->property("contentHeight").toDouble() - body->height();
    ASSERT_GT(room, 100) << "the form fits in the window";
    QStringList hidden;
    double lowest = 0;
    // Ends when the focus leaves the form, and after 40 steps at the latest, so that a focus cycle
    // inside the form cannot hang the test.
    for (int i = 0; i < 40; ++i) {
        QQuickItem* item = window->window().activeFocusItem();
        if (item == nullptr || !body->isAncestorOf(item)) break;
        // Mapped to the viewport and not to the scrolled content, so a top below 0 is above the
        // visible part and a bottom past the height is under it. Names are collected so that one
        // failure lists each hidden field.
        const QRectF in_body = item->mapRectToItem(body, QRectF(0, 0, item->width(), item->height()));
        if (in_body.top() < 0 || in_body.bottom() > body->height()) hidden << item->objectName();
        lowest = std::max(lowest, offset());
        window->key(Qt::Key_Tab);
        window->settle();
    }
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(", ").toStdString();
    EXPECT_GT(lowest, room / 2) << "Tab never went below the fold";

    window->find("meta-field-album_title")->forceActiveFocus();
    window->settle();
    const double top = offset();
    EXPECT_LT(top, ui::Theme::rem_size_px) << "the first field is in view";
    window->key(Qt::Key_PageDown);
    window->settle();
    const double down = offset();
    // Half a viewport is asked for, or what is left to scroll if that is less, with a pixel of
    // tolerance. From top 0 with room 150 and height 400, min(150, 200) - 1 means more than 149.
    EXPECT_GT(down, top + std::min(room - top, body->height() / 2) - 1);
    window->key(Qt::Key_PageUp);
    window->settle();
    EXPECT_LT(offset(), down);
    EXPECT_TRUE(window->find("meta-field-album_title")->hasActiveFocus());
}

TEST_F(TagEditorModal, AnUntouchedMultiLineCommentIsNotRewritten) {
    // The comment is the same in both files, so it is not a mixed field and has a text of its own
    // in the form. Only the album is edited, and the line break has to survive the save.
    const test::Tags tags = {{"album", "Old Album"}, {"comment", "first line\nsecond line"}};
    const auto paths = album({{{Container::M4a, tags}}, {{Container::M4a, tags}}});
    show();
    view->open_metadata_editor_for_album("al1", "Night Works");
    wait_until_read();
    window->key(Qt::Key_A, Qt::ControlModifier);
    window->type_text("New Album");
    window->key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor().is_open(); }, 30000));
    for (const std::string& path : paths) {
        EXPECT_EQ(probe_tags(path).at("album"), "New Album") << path;
        const auto values = read_tags_for_editor(path);
        ASSERT_TRUE(values);
        EXPECT_EQ(values->comment, "first line\nsecond line") << path;
    }
}

TEST_F(TagEditorModal, APressInTheCardStaysTheBackdropAndEscapeClose) {
    album({{{Container::Flac, {{"album", "Old Album"}}}}});
    show();
    for (const auto close : {0, 1, 2}) {
        view->open_metadata_editor_for_album("al1", "Night Works");
        wait_until_read();
        // A press on the card must not reach the backdrop behind it, which would close the dialog.
        window->click("metadata-modal-card", Qt::LeftButton, {300, 120});
        EXPECT_TRUE(editor().is_open());
        switch (close) {
            case 0: window->click("metadata-modal-backdrop", Qt::LeftButton, {10, 700}); break;
            case 1: window->key(Qt::Key_Escape); break;
            case 2: window->click("meta-cancel"); break;
        }
        // With no save running, each way closes at once, so there is nothing to wait for. The
        // editor is opened anew for each round.
        EXPECT_FALSE(editor().is_open()) << close;
    }
    view->open_metadata_editor_for_album("al1", "Night Works");
    wait_until_read();
    window->click("meta-reveal-finder");
    EXPECT_THAT(files->revealed, testing::ElementsAre(music / "01.flac")) << "the file, not its folder";
}

TEST_F(TagEditorModal, APickedCoverShowsAsNewAndARemovedOneAsTheDisc) {
    album({{{Container::Flac, {{"album", "Old Album"}}}}});
    put_file(home / "picked.png", make_image("png", 64, 48));
    show();
    view->open_metadata_editor_for_album("al1", "Night Works");
    wait_until_read();
    EXPECT_EQ(text_of("meta-cover-caption"), "No cover art");
    EXPECT_FALSE(shows("meta-cover-rm"));
    // Counts the requests for a chooser, since one click must ask exactly once.
    QSignalSpy prompts(&editor(), &TagEditor::cover_prompt_wanted);
    window->click("meta-cover-pick");
    EXPECT_EQ(prompts.count(), 1);
    QObject* chooser = window->root().findChild<QObject*>("meta-cover-chooser");
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->property("visible").toBool()) << "the window's file chooser opens";
    window->save_screenshot("tag-editor-chooser");
    // Closes the chooser as Cancel would, with no file handed over, so the form has to stay as it
    // was.
    QMetaObject::invokeMethod(chooser, "reject");
    window->settle();
    EXPECT_EQ(text_of("meta-cover-caption"), "No cover art") << "nothing chosen";

    choose_cover(home / "picked.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return text_of("meta-cover-caption") == "New · 64×48 · PNG"; }));
    EXPECT_TRUE(shows("meta-cover-image"));
    // The file has no cover of its own, yet removing the picked one is kept as a removal and not
    // as a return to "No cover art".
    window->click("meta-cover-rm");
    EXPECT_EQ(text_of("meta-cover-caption"), "Will remove cover");
    EXPECT_FALSE(shows("meta-cover-rm"));
    EXPECT_FALSE(shows("meta-cover-image"));

    // The name says PNG but the content is plain text. The load has to fail with a message and
    // leave the pending removal untouched.
    put_file(home / "notes.png", "not an image");
    choose_cover(home / "notes.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows("meta-message"); }));
    EXPECT_EQ(text_of("meta-cover-caption"), "Will remove cover");
}

// Relative luminance as WCAG defines it: 0 for black and 1 for white. Channels are made linear
// before they are weighted, as sRGB values are not proportional to light.
double luminance(QRgb pixel) {
    const auto linear = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

/// How far the most distinct pixel of the item stands out from the colour at its left edge, as a
/// contrast ratio: its text against its own background.
double text_contrast(QQuickWindow& window, QQuickItem* item) {
    // The shot is indexed with scene coordinates, which match its pixels only at a device pixel
    // ratio of 1.
    const QImage shot = window.grabWindow();
    const QRect box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
    // One pixel inside the left edge at mid height is taken as the background, so no text or
    // border may lie there.
    const double ground = luminance(shot.pixel(box.left() + 1, box.center().y()));
    double most = 1.0;
    // The bounds are inclusive because QRect's right() and bottom() are the last column and row
    // inside it.
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const double l = luminance(shot.pixel(x, y));
            // Lighter over darker, so it works for light text on dark and the reverse. White on
            // black gives 1.05 / 0.05 = 21, and equal colours give 1.
            most = std::max(most, (std::max(l, ground) + 0.05) / (std::min(l, ground) + 0.05));
        }
    }
    return most;
}

// The cover's file chooser by the keys alone: Return on "Art…" opens it with the keys on a file whose
// name reads, Escape gives them back to "Art…", and Return on the file shows it as the new cover.
TEST_F(TagEditorModal, TheCoverChooserIsUsedByTheKeysAlone) {
    album({{{Container::Flac, {{"album", "Old Album"}}}}});
    // Placed in the album's own folder, because the test never moves to another folder in the
    // chooser and expects to find this image there.
    put_file(music / "picked.png", make_image("png", 64, 48));
    show();
    view->open_metadata_editor_for_album("al1", "Night Works");
    wait_until_read();
    const auto focused = [&] { return window->window().activeFocusItem(); };
    // The focus may be on the button or on an item within it, and both count.
    const auto on_pick = [&] {
        QQuickItem* pick = window->find("meta-cover-pick");
        return focused() == pick || pick->isAncestorOf(focused());
    };
    // Bounded, so that a button Tab cannot reach fails the check below instead of looping for
    // ever.
    for (int i = 0; i < 40 && !on_pick(); ++i) window->key(Qt::Key_Tab);
    ASSERT_TRUE(on_pick());
    QObject* chooser = nullptr;
    for (const ui::ColorScheme scheme : {ui::ColorScheme::PlainDark, ui::ColorScheme::PlainLight}) {
        SCOPED_TRACE(ui::scheme_info(scheme).name);
        ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
        window->key(Qt::Key_Return);
        window->settle();
        chooser = window->root().findChild<QObject*>("meta-cover-chooser");
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(chooser->property("visible").toBool());
        ASSERT_FALSE(window->find("metadata-modal-card")->isAncestorOf(focused()))
            << "the keys are in the chooser";
        EXPECT_GE(text_contrast(window->window(), focused()), 3.0) << "the file with the keys reads";
        // The chooser is in the scheme's colours, its path bar too, rather than Qt's light ones.
        QQuickItem* bar = nullptr;
        // A std::function, since the search calls itself for each child. It starts at the window's
        // content item because the chooser lies outside the dialog's card.
        const std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
            if (item->inherits("QQuickFolderBreadcrumbBar")) bar = item;
            for (QQuickItem* child : item->childItems()) look(child);
        };
        look(window->window().contentItem());
        ASSERT_NE(bar, nullptr);
        const QImage shot = window->window().grabWindow();
        // Two spots near the right edge, one in the path bar and one 60 pixels below it, are read
        // as plain background. Each must be dark exactly when the theme is, so a light chooser in
        // a dark scheme fails as well as the reverse.
        const QPointF bar_end = bar->mapToScene(QPointF(bar->width() - 4, bar->height() / 2));
        const QPointF body = bar->mapToScene(QPointF(bar->width() - 4, bar->height() + 60));
        for (const QPointF at : {bar_end, body}) {
            const double ground = luminance(shot.pixel(at.toPoint()));
            EXPECT_EQ(ground < 0.2, ui::Theme::instance().dark())
                << "a ground of " << ground << " at " << at.y();
        }
        window->save_screenshot(fmt::format("tag-editor-chooser-{}", ui::scheme_info(scheme).name));
        // Tab goes on to the chooser's filter, whose list Escape folds away without closing the chooser.
        QQuickItem* file = focused();
        window->key(Qt::Key_Tab);
        QQuickItem* filter = focused();
        ASSERT_TRUE(filter->inherits("QQuickComboBox")) << filter->metaObject()->className();
        auto* list = filter->property("popup").value<QObject*>();
        ASSERT_NE(list, nullptr);
        window->key(Qt::Key_Space);
        window->settle();
        EXPECT_TRUE(list->property("visible").toBool());
        window->key(Qt::Key_Escape);
        window->settle();
        EXPECT_FALSE(list->property("visible").toBool());
        EXPECT_TRUE(chooser->property("visible").toBool()) << "Escape closes only the filter's list";
        // Goes back to the file first, so that the next Escape is pressed there and closes the
        // chooser itself.
        window->key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focused(), file);
        window->key(Qt::Key_Escape);
        window->settle();
        EXPECT_FALSE(chooser->property("visible").toBool());
        EXPECT_TRUE(on_pick()) << "Escape gives the keys back to Art…";
    }
    // The first Return opens the chooser from the button, and the second accepts the file that has
    // the keys. No arrow key is pressed between them.
    window->key(Qt::Key_Return);
    window->settle();
    window->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text_of("meta-cover-caption") == "New · 64×48 · PNG"; }));
    EXPECT_FALSE(chooser->property("visible").toBool());
    EXPECT_TRUE(on_pick());
    ui::Theme::instance().apply(ui::ColorScheme::PlainDark, std::nullopt, std::nullopt);
}

TEST_F(TagEditorModal, ATrackShowsEveryFieldWithoutBadgesAndTheFolderArtItCannotRemove) {
    // A single file cannot disagree with itself, so no field may carry the badge for mixed values.
    // The cover lies in the folder and not in the file, which is why it is shown without a button
    // to remove it.
    album({{{Container::Mp3v23, {{"title", "Old"}, {"album", "Old Album"}}}}});
    put_file(music / "cover.png", make_image("png", 30, 30));
    show();
    view->open_metadata_editor_for_track("t1", "Track 1", "al1");
    wait_until_read();
    EXPECT_EQ(text_of("meta-header"), "EDIT TRACK METADATA");
    EXPECT_EQ(text_of("meta-path"), QString::fromStdString((music / "01.mp3").native()));
    for (const char* key :
         {"title", "artist", "album_title", "album_artist", "track_number", "disc_number", "date", "bpm",
          "label", "catalog_number", "release_type", "genres", "remixer", "comment"}) {
        const QString name = QString("meta-field-") + key;
        ASSERT_NE(window->find(name), nullptr) << key;
        EXPECT_FALSE(shows(("meta-mixed-" + std::string(key)).c_str())) << key;
    }
    EXPECT_TRUE(window->find("meta-field-title")->hasActiveFocus());
    EXPECT_EQ(text_of("meta-cover-caption"), "Album folder art");
    EXPECT_FALSE(shows("meta-cover-rm"));
    window->save_screenshot("tag-editor-track");
}

TEST_F(TagEditorModal, AFailedReadSaysWhyAndOffersNoSave) {
    // No album is installed and nobody has signed in, so the editor has no way to find files for
    // "gone" and the read ends in a failure.
    show();
    view->open_metadata_editor_for_album("gone", "Lost Album");
    wait_until_read();
    EXPECT_TRUE(shows("meta-failed"));
    EXPECT_EQ(text_of("meta-failure"), "Sign in to Navidrome to look up track file paths.");
    EXPECT_FALSE(shows("meta-save"));
    window->key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(editor().is_open()) << "nothing to save";
    window->save_screenshot("tag-editor-failed");
    EXPECT_TRUE(window->find("meta-cancel")->hasActiveFocus()) << "the keys wait on Cancel";
    window->key(Qt::Key_Return);
    EXPECT_FALSE(editor().is_open());
}

TEST_F(TagEditorModal, InTheMainWindowItTakesEveryKeyAndGivesTheFocusBack) {
    album({{{Container::Flac, {{"album", "Old Album"}}}}});
    // Built directly and not through show(), as this test needs the whole main window with its own
    // keys and focus.
    window =
        std::make_unique<QmlView>("import Vantor\nMain { anchors.fill: parent }",
                                  QVariantMap{{"view", QVariant::fromValue(view.get())}}, QSize(1160, 760));
    // The palette and the playlist dialog are opened first, so that opening the editor has
    // something to close.
    view->navigator().toggle_palette();
    view->playlist_dialog().open_new_playlist();
    view->open_metadata_editor_for_album("al1", "Night Works");
    EXPECT_FALSE(view->navigator().palette_open()) << "the editor stands alone";
    EXPECT_FALSE(view->playlist_dialog().is_open());
    wait_until_read();
    EXPECT_TRUE(shows("metadata-modal-card"));

    // Keys the main window would act on. The same Control+K opens the palette further down, which
    // shows that here it was held back and not merely without effect.
    window->key(Qt::Key_K, Qt::ControlModifier);
    window->key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_FALSE(view->navigator().palette_open()) << "no key action while the editor is open";
    EXPECT_TRUE(window->find("meta-field-album_title")->hasActiveFocus());
    window->save_screenshot("tag-editor-main-window");

    window->key(Qt::Key_Escape);
    EXPECT_FALSE(editor().is_open());
    EXPECT_TRUE(window->find("root")->hasActiveFocus());
    window->key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(view->navigator().palette_open()) << "the window's keys are back";
    // Closes the palette again, so that each opening below starts from the plain window.
    window->key(Qt::Key_Escape);

    // Made anew at each opening, with nothing of the last one left: a changed field is read again.
    for (int opening = 2; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        view->open_metadata_editor_for_album("al1", "Night Works");
        wait_until_read();
        QQuickItem* title = window->find("meta-field-album_title");
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->hasActiveFocus());
        EXPECT_EQ(title->property("text").toString(), "Old Album");
        window->key(Qt::Key_A, Qt::ControlModifier);
        window->type_text("Not Saved");
        // Two steps forward and one back, four times over: 8 Tabs less 4 Backtabs. Both directions
        // are tried, and the focus must stay inside the dialog after each press.
        for (int i = 0; i < 12; ++i) {
            window->key(i % 3 == 2 ? Qt::Key_Backtab : Qt::Key_Tab,
                        i % 3 == 2 ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_TRUE(
                window->find("metadata-modal-backdrop")->isAncestorOf(window->window().activeFocusItem()));
        }
        window->key(Qt::Key_Escape);
        EXPECT_FALSE(editor().is_open());
        EXPECT_TRUE(window->find("root")->hasActiveFocus());
    }
    EXPECT_EQ(window->take_warnings(), QStringList());
}

// A real album of the demo library, as the user sees it in a dark and a light scheme.
TEST_F(TagEditorModal, ShowsADemoAlbumInDarkAndLight) {
    const Path demo = home / "demo";
    // Makes a real library on disk with the server tools' script, so python3 has to be installed.
    // Paths are quoted as they pass through a shell.
    run_command(fmt::format("python3 {} {} --albums 2 --jobs 2",
                            shell_quoted(StandIn::tools_folder() + "/demo_library.py"), shell_quoted(demo)));
    // The first album as the demo lays it out: its tracks in one folder, and its cover put beside them.
    const std::string first = run_command(fmt::format(
        "python3 -c 'import json, sys; a = json.load(open(sys.argv[1]))[\"albums\"][0]; print(a[\"id\"]); "
        "print(a[\"name\"], end=\"\")' {}",
        shell_quoted(demo / "manifest.json")));
    const auto [album_id, album_name] = *split_once(first, '\n');
    const Path folder = demo / "audio" / std::string(album_id);
    std::filesystem::copy_file(demo / "covers" / "00.png", folder / "cover.png");
    std::vector<Track> tracks;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        // The cover copied in above lies among the tracks and must not become one.
        if (file.path().extension() == ".png") continue;
        Track track{.id = path_text(file.path().filename()), .title = path_text(file.path().stem())};
        // The id the editor is opened with below, not the demo's own album id, which only names
        // the folder.
        track.albumId = "demo";
        track.path = file.path().native();
        tracks.push_back(track);
    }
    ASSERT_FALSE(tracks.empty());
    // A directory is listed in no particular order, so the tracks are sorted by file name before
    // they are numbered from 1.
    std::ranges::sort(tracks, {}, &Track::id);
    for (std::size_t i = 0; i < tracks.size(); ++i) tracks[i].track = static_cast<std::uint32_t>(i + 1);
    // Passes a copy, as the first track's id is still needed at the end.
    install(tracks);

    show({1000, 760});
    for (const auto scheme : {ui::ColorScheme::PlainDark, ui::ColorScheme::PlainLight}) {
        ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
        view->open_metadata_editor_for_album("demo", QString::fromStdString(std::string(album_name)));
        wait_until_read();
        ASSERT_TRUE(shows("meta-save")) << editor().state()->failure;
        window->save_screenshot(scheme == ui::ColorScheme::PlainDark ? "tag-editor-album-dark"
                                                                     : "tag-editor-album-light");
        // Closed in each round, so the next scheme, and the single track after the loop, start
        // from a fresh opening.
        editor().close_metadata_editor();
    }
    view->open_metadata_editor_for_track(qt(tracks.front().id), "A track of the demo", "demo");
    wait_until_read();
    window->save_screenshot("tag-editor-demo-track");
}

}  // namespace
}  // namespace vantor::test
