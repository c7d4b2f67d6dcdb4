/*
 * Checks the playlist dialog in two ways: a table of forms goes through playlist_modal_texts to
 * pin the wording, and a signed-out view drives the dialog through opening, naming, submitting and
 * closing. Results are read from the dialog's own state, the toast in the view's notices and the
 * saved searches. The dialog belongs to the view, which the fixture's player has to start first.
 */
#include "app/playlist_dialog.hpp"

#include "shell_fixture.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

// QCoreApplication keeps a reference to argc and the argv pointer, so both must outlive it.
int argc = 1;
char program[] = "app_tests";
char* argv[] = {program, nullptr};

TEST(PlaylistDialogTexts, EachFormSaysWhatItDoes) {
    struct Case {
        PlaylistModal modal;
        std::string kicker;
        std::string description;
        std::string submit;
    };
    using M = PlaylistModal;
    // Ids are counted as given: "a", "b", "a" makes 3 although two differ. The delete form words 1
    // and 0 differently, hence a row for both.
    const std::vector<Case> cases{
        {{M::New{}}, "NEW PLAYLIST", "Create a new playlist on Navidrome.", "Create Playlist"},
        {{M::New{{"a"}, "Song"}}, "NEW PLAYLIST", "Includes \"Song\".", "Create Playlist"},
        // One track without a label, and several with one, are counted.
        {{M::New{{"a"}, std::nullopt}}, "NEW PLAYLIST", "Includes 1 selected tracks.", "Create Playlist"},
        {{M::New{{"a", "b", "a"}, "Queue"}},
         "NEW PLAYLIST",
         "Includes 3 selected tracks.",
         "Create Playlist"},
        {{M::NewFromAlbum{"al", "Blue"}},
         "NEW PLAYLIST",
         "Includes every track from \"Blue\".",
         "Create Playlist"},
        {{M::RenamePlaylist{"p", "Mix"}}, "RENAME PLAYLIST", "Updating \"Mix\" on Navidrome.", "Save Name"},
        {{M::RenameSearch{"q", "Dub"}},
         "RENAME SEARCH",
         "Changing the name of \"Dub\" in the sidebar.",
         "Save Name"},
        {{M::DeletePlaylist{"p", "Mix", 1}},
         "DELETE PLAYLIST",
         "Permanently delete \"Mix\" (1 track) from Navidrome? This cannot be undone.",
         "Delete Playlist"},
        {{M::DeletePlaylist{"p", "Mix", 0}},
         "DELETE PLAYLIST",
         "Permanently delete \"Mix\" (0 tracks) from Navidrome? This cannot be undone.",
         "Delete Playlist"},
    };
    for (const Case& c : cases) {
        const PlaylistModalTexts texts = playlist_modal_texts(c.modal);
        EXPECT_EQ(texts.kicker, c.kicker);
        EXPECT_EQ(texts.description, c.description);
        EXPECT_EQ(texts.submit, c.submit);
        EXPECT_EQ(texts.deletes, std::holds_alternative<M::DeletePlaylist>(c.modal.form));
    }
}

class PlaylistDialogTest : public testing::Test {
  protected:
    // Built in this order and destroyed in reverse: the application outlasts the view, and dialog
    // refers into the view.
    QCoreApplication application{argc, argv};
    test::PlayerStart player;
    std::unique_ptr<VantorView> view = player.start();
    PlaylistDialog& dialog = view->playlist_dialog();

    std::optional<std::string> toast() const { return view->notices().toast_text(); }
};

TEST_F(PlaylistDialogTest, AnOpenerReplacesTheFormAndAnEmptyNameKeepsTheDialogOpen) {
    // Opened so that open_new has a palette to close.
    view->navigator().toggle_palette();
    dialog.open_new({"a"}, "Song");
    EXPECT_FALSE(view->navigator().palette_open());
    EXPECT_EQ(dialog.name(), "Song");
    dialog.open_rename_playlist("p", "Mix");
    EXPECT_EQ(dialog.name(), "Mix");
    EXPECT_EQ(dialog.kicker(), "RENAME PLAYLIST");

    // Spaces alone count as an empty name.
    dialog.set_name("   ");
    dialog.submit();
    EXPECT_EQ(toast(), "Enter a playlist name");
    EXPECT_TRUE(dialog.is_open());
    // Signed out, a name is kept with the reason.
    dialog.set_name(" Night ");
    dialog.submit();
    EXPECT_EQ(toast(), "Sign in to Navidrome to manage playlists");
    EXPECT_TRUE(dialog.is_open());
    EXPECT_EQ(dialog.name(), " Night ");

    dialog.close();
    EXPECT_FALSE(dialog.is_open());
    EXPECT_EQ(dialog.name(), "");
}

TEST_F(PlaylistDialogTest, ASavedSearchIsRenamedWithoutASignInAndOneGoneMeanwhileStillSaysSo) {
    // The query just saved also serves as the id to rename by. The stored name is trimmed: "
    // Stone  " becomes "Stone".
    view->saved_searches().save_search("label:stone");
    dialog.open_rename_search("label:stone", "label:stone");
    dialog.set_name("");
    dialog.submit();
    EXPECT_EQ(toast(), "Enter a name");
    dialog.set_name("  Stone  ");
    dialog.submit();
    EXPECT_FALSE(dialog.is_open());
    EXPECT_EQ(toast(), "Renamed search → \"Stone\"");
    EXPECT_EQ(view->saved_searches().searches().at(0).name, "Stone");

    // No saved search has this id. The toast is the usual one, and the count of 1 below shows that
    // no search was added.
    dialog.open_rename_search("deleted meanwhile", "Old");
    dialog.set_name("New");
    dialog.submit();
    EXPECT_EQ(toast(), "Renamed search → \"New\"");
    EXPECT_EQ(view->saved_searches().searches().size(), 1U);
}

TEST_F(PlaylistDialogTest, TheDeleteFormClosesOnEverySubmitAndLeavesTheNameAlone) {
    // The delete form has no name of its own, so "Typed" must survive both opening and submitting
    // it.
    dialog.open_new({}, "Typed");
    dialog.open_delete_playlist("p", "Mix", 2);
    EXPECT_TRUE(dialog.deletes());
    EXPECT_EQ(dialog.name(), "Typed");
    // The refusal that keeps a rename open closes this form.
    dialog.submit();
    EXPECT_FALSE(dialog.is_open());
    EXPECT_EQ(toast(), "Sign in to Navidrome to manage playlists");
    EXPECT_EQ(dialog.name(), "Typed");
}

}  // namespace
}  // namespace vantor
