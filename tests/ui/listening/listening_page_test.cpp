/*
 * Checks the listening page at three levels: the functions that word its texts, the model behind
 * the Up Next list, and the whole page over a playing queue. The page tests act through clicks or
 * the Playback object, wait for the engine's status where it changes asynchronously, and settle
 * the window before reading items. Up Next rows are named by their index in the queue, so a name
 * refers to another track once an entry is removed.
 */
#include "listening_fixture.hpp"
#include "ui/listening/listening_texts.hpp"
#include "ui/listening/up_next_model.hpp"

#include <QQuickItem>
#include <QSignalSpy>

namespace vantor::test {
namespace {

using ui::ReleaseFacts;

// The cases also fix which reason wins. A missing album record beats tracks already loaded, and a
// sync error beats the request to sign in. Leaving loaded_tracks unset means still loading,
// whereas 0 means loaded and empty.
TEST(ListeningTexts, ReleaseTabSaysWhyNoTracksShow) {
    struct Case {
        ReleaseFacts facts;
        // No message means the track list itself is shown.
        std::optional<std::string> message;
    } cases[] = {
        {{.has_album_id = true, .has_album_record = true, .signed_in = true, .loaded_tracks = 12},
         std::nullopt},
        {{.has_album_id = true, .has_album_record = true, .signed_in = true, .loaded_tracks = 0},
         "No tracks on release"},
        {{.has_album_id = true, .has_album_record = true, .signed_in = true}, "Loading album tracklist…"},
        // Known to no library of the account: nothing to wait for.
        {{.has_album_id = true, .has_album_record = false, .signed_in = true, .loaded_tracks = 3},
         "No album metadata"},
        {{.has_album_id = false, .signed_in = true}, "No album metadata"},
        {{.has_album_id = true, .has_album_record = true, .signed_in = false},
         "Sign in to Navidrome to load tracks"},
        {{.has_album_id = true, .has_album_record = true, .signed_in = false, .sync_error = "timed out"},
         "Couldn't load tracks: timed out"},
        {{.has_album_id = true, .has_album_record = true, .signed_in = true, .load_error = "HTTP 500"},
         "Couldn't load tracks: HTTP 500"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::release_message(c.facts), c.message) << c.message.value_or("list");
}

TEST(ListeningTexts, CaptionLengthTempoAndChannels) {
    Album album{.name = "Album", .release_type = "ep", .year = 2001};
    QueueItem item{.labels = {"Warp"}, .catalog_num = "WARP123"};
    // The third argument adds PREVIEW and the fourth the catalogue number. Type and label are put
    // in capitals.
    EXPECT_EQ(ui::listening_caption(item, &album, true, true), "PREVIEW · EP · WARP · WARP123 · 2001");
    EXPECT_EQ(ui::listening_caption(item, &album, false, false), "EP · WARP · 2001");
    // With no item data and no album there is nothing to join, so a fixed text takes its place.
    EXPECT_EQ(ui::listening_caption(QueueItem{}, nullptr, false, true), "NOW PLAYING");
    // Seconds are rounded before they are split: 3599.5 becomes 3600 and so 1:00:00, while 59.4
    // becomes 59.
    EXPECT_EQ(ui::release_length_text(3599.5F), "1:00:00");
    EXPECT_EQ(ui::release_length_text(59.4F), "0:59");
    EXPECT_EQ(ui::release_length_text(0), std::nullopt);
    // 120 * 1.004 = 120.48 rounds back to 120, so no arrow is shown. At 1.1 the result is 132 and
    // both tempos appear.
    EXPECT_EQ(ui::listening_bpm_text(120, 1.004F), "120 BPM");
    EXPECT_EQ(ui::listening_bpm_text(120, 1.1F), "120 → 132 BPM");
    EXPECT_EQ(ui::listening_bpm_text(0, 1.0F), std::nullopt);
    EXPECT_EQ(ui::channel_word(2), "Stereo");
    EXPECT_EQ(ui::channel_word(6), "PCM");
    // The rows start just after the current entry, so 4 gives 5. With no current entry they start
    // at 0.
    EXPECT_EQ(ui::upcoming_start(4, 40), 5U);
    EXPECT_EQ(ui::upcoming_start(std::nullopt, 40), 0U);
}

TEST(UpNextRows, ANewCoverChangesItsRowAndKeepsTheOthers) {
    ui::UpNextModel model;
    std::vector<ui::UpNextRow> rows{{.index = 1, .track_id = "a"}, {.index = 2, .track_id = "b"}};
    model.set_rows(rows);
    // The spies are made after the first set_rows, so filling the empty model is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    rows[1].cover_path = "/covers/b";
    model.set_rows(rows);
    // A reset would make a view rebuild its rows, so a cover that arrives late must come as a
    // change to the one row it belongs to.
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    // The first argument of dataChanged is the top left index, here row 1, whose cover was set.
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.data(model.index(1), ui::UpNextModel::CoverPath).toString(), "/covers/b");
    // Another entry at a place is another row.
    rows[0].track_id = "c";
    model.set_rows(rows);
    EXPECT_EQ(resets.count(), 1);
}

// Adds nothing to the fixture; it only gives the tests below their suite name.
class Page : public ListeningTest {};

TEST_F(Page, APreviewShowsItsBannerBackResumesAndKeepGoesOnWithoutABreak) {
    const auto& tracks = start();
    ASSERT_GE(tracks.size(), 2U);
    Playback& playback = fixture.view->playback();
    play({tracks[0], tracks[1]}, 30);
    // The seek waits until the track plays, and the preview waits until the position has reached
    // 12, so that there is a known place to come back to.
    ASSERT_TRUE(wait_for([&] { return playback.status().state == PlaybackState::Playing; }));
    playback.seek_to(12);
    ASSERT_TRUE(wait_for([&] { return playback.status().position_secs >= 12; }));
    show();
    EXPECT_FALSE(window->find("ls-aud-ret")->isVisible());
    // As long as its file, so that the preview starts inside what is heard, not in its last moment.
    QueueItem preview = item_of(tracks[1]);
    preview.duration_secs = 30;
    playback.start_preview(preview);
    window->settle();
    EXPECT_TRUE(window->find("ls-aud-ret")->isVisible());
    EXPECT_TRUE(window->find("ls-aud-keep")->isVisible());
    EXPECT_EQ(text_of("ls-position"), "PREVIEW");
    EXPECT_TRUE(text_of("ls-caption").startsWith("PREVIEW"));
    EXPECT_EQ(text_of("ls-title").toStdString(), tracks[1].title);

    window->click("ls-aud-ret");
    ASSERT_TRUE(wait_for([&] {
        // Half a second of slack below the 12 s at which the track was left. A restart from the
        // beginning would not pass, because the position would have to climb there first.
        return playback.status().track_id == tracks[0].id && playback.status().position_secs >= 11.5;
    }));
    window->settle();
    EXPECT_FALSE(window->find("ls-aud-ret")->isVisible());
    EXPECT_EQ(text_of("ls-title").toStdString(), tracks[0].title);

    playback.start_preview(preview);
    // The request number is read only once the engine reports the preview's track, so it covers
    // the preview's own start and the comparison below sees only what keeping it adds.
    ASSERT_TRUE(wait_for([&] { return playback.status().track_id == tracks[1].id; }));
    const std::uint64_t request = playback.last_request_id();
    window->settle();
    window->click("ls-aud-keep");
    window->settle();
    // Keeping turns the preview into ordinary playback: the flag clears and the banner goes while
    // the same track plays on.
    EXPECT_FALSE(playback.previewing());
    EXPECT_EQ(playback.last_request_id(), request) << "keeping the preview asked the engine for nothing";
    EXPECT_EQ(playback.status().track_id, tracks[1].id);
    EXPECT_FALSE(window->find("ls-aud-ret")->isVisible());
}

TEST_F(Page, UpNextPlaysAndRemovesInPlace) {
    const auto& tracks = start();
    ASSERT_GE(tracks.size(), 4U);
    // At its last entry the queue stays as it is.
    fixture.view->preferences().set_queue_end(static_cast<int>(QueueEnd::Stop));
    play({tracks[0], tracks[1], tracks[2], tracks[3]}, 30);
    show();
    window->click("gf-tab-upnext");
    window->settle();
    // Each row names its artists.
    EXPECT_FALSE(window->find("ls-up-art-1")->property("names").toStringList().isEmpty());
    // Four entries with the first one playing leave three to come; the label counts only those.
    EXPECT_EQ(window->find("gf-tab-upnext")->property("label").toString(), "Up Next · 3");
    // The cross removes the entry and plays nothing.
    Playback& playback = fixture.view->playback();
    window->hover("ls-upnext-2");
    // Row 2 is tracks[2]. Removing it moves tracks[3] from index 3 to 2, which is why the click on
    // the same row name below plays tracks[3].
    window->click("ls-up-rm-2");
    window->settle();
    EXPECT_EQ(playback.queue().items.size(), 3U);
    // The current entry lies before the removed one, so its index must not move.
    EXPECT_EQ(playback.queue().current, 0U);
    EXPECT_EQ(window->find("gf-tab-upnext")->property("label").toString(), "Up Next · 2");
    window->click("ls-upnext-2");
    ASSERT_TRUE(wait_for([&] { return playback.status().track_id == tracks[3].id; }));
    window->settle();
    // The entry now playing is the last of the three, so nothing follows it and the empty notice
    // takes the place of the list.
    EXPECT_EQ(window->find("gf-tab-upnext")->property("label").toString(), "Up Next · 0");
    EXPECT_EQ(model("upcoming_count").toInt(), 0);
    EXPECT_TRUE(window->find("ls-upnext-empty")->isVisible());
}

TEST_F(Page, NothingPlayingOffersARandomAlbum) {
    start();
    show();
    EXPECT_TRUE(window->find("ls-empty")->isVisible());
    EXPECT_FALSE(window->find("listening-page")->isVisible());
    window->click("ls-empty-dig");
    // The album is picked at random, so the test waits for some item to play and does not name
    // which.
    ASSERT_TRUE(wait_for([&] { return fixture.view->playback().playing_item().has_value(); }));
    window->settle();
    EXPECT_TRUE(window->find("listening-page")->isVisible());
}

}  // namespace
}  // namespace vantor::test

namespace vantor::test {
namespace {

TEST_F(Page, AnAlbumOutsideTheChosenLibraryStillShowsItsTracks) {
    const auto& tracks = start();
    ASSERT_FALSE(tracks.empty());
    // Copied and not referenced, because the library the list belongs to is replaced below.
    const Track first = tracks[0];
    play({first}, 30);
    // Another library of the account chosen: the playing album is not among its albums.
    LibraryStore& library = fixture.view->library();
    // An editable copy of the unfiltered albums. Only the playing album goes to library 1 and the
    // others to 2, so choosing 2 hides exactly the album that is playing.
    std::vector<Album> albums = library.full_library()->library.albums;
    for (Album& album : albums) {
        album.library_id = album.id == first.albumId ? 1 : 2;
        album.library_name = album.id == first.albumId ? "Vinyl" : "Digital";
    }
    library.install_albums(std::make_shared<const std::vector<Album>>(albums));
    // Two names on the albums must have become two libraries before one can be chosen.
    ASSERT_TRUE(wait_for([&] { return library.libraries().size() == 2; }));
    library.select_library(true, 2);
    ASSERT_TRUE(wait_for([&] { return library.filtered(); }));
    // Confirms the premise: the filtered library no longer knows the album, so a page that looked
    // only there would have no record of it.
    ASSERT_EQ(library.library()->library.album_by_id(*first.albumId), nullptr);
    show();
    // An empty message means that the tracks are loaded and the list is shown, as opposed to the
    // loading or no-metadata texts.
    ASSERT_TRUE(wait_for([&] { return model("release_message").toString().isEmpty(); }));
    window->settle();
    EXPECT_TRUE(window->find("track-row-0")->isVisible());
    EXPECT_GT(model("album_count").toInt(), 0);
}

}  // namespace
}  // namespace vantor::test
