// The whole window with the keyboard alone: Tab walks it in reading order, every list and grid
// moves its current item with the arrows, framed in the accent, and Enter does what a click does.

#include "app/queue_entry.hpp"
#include "library/browse_state.hpp"
#include "support/ui/root_view.hpp"
#include "ui/browse/browse_model.hpp"
#include "ui/theme/color_scheme.hpp"
#include "ui/theme/theme.hpp"

#include <QQuickItem>
#include <QTest>

#include <gmock/gmock.h>

#include <functional>
#include <set>

namespace vantor::test {
namespace {

const QByteArray window_qml = "import Vantor\nMain { anchors.fill: parent }";

class Keyboard : public RootViewTest {
  protected:
    Keyboard() : RootViewTest(window_qml, {1160, 760}, {"--reference", "60:300:3"}) {}

    QQuickItem* focused() { return window->window().activeFocusItem(); }

    /// The named item, or the one that holds it, as a list holds its current row.
    static QQuickItem* named(QQuickItem* item, const QString& name) {
        for (; item != nullptr; item = item->parentItem()) {
            if (item->objectName() == name) return item;
        }
        return nullptr;
    }

    /// Tab until the named item has the keys; false when a whole round of the window missed it.
    bool tab_to(const QString& name) {
        for (int i = 0; i < 300; ++i) {
            window->key(Qt::Key_Tab);
            if (named(focused(), name) != nullptr) return true;
        }
        return false;
    }

    static bool frame_in(QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            if (QString(child->metaObject()->className()).startsWith("FocusFrame") && child->isVisible())
                return true;
        }
        return false;
    }

    /// The marks of the keys that show on the item, in it or over its current row.
    static std::vector<QQuickItem*> shown_frames(QQuickItem* item) {
        std::vector<QQuickItem*> found;
        const std::function<void(QQuickItem*)> look = [&](QQuickItem* at) {
            if (QString(at->metaObject()->className()).startsWith("FocusFrame") && at->isVisible())
                found.push_back(at);
            for (QQuickItem* child : at->childItems()) look(child);
        };
        look(item);
        auto* highlight = item->property("highlightItem").value<QQuickItem*>();
        if (highlight != nullptr && highlight->isVisible()) found.push_back(highlight);
        return found;
    }

    static bool frame_below(QQuickItem* item) {
        if (frame_in(item)) return true;
        return std::ranges::any_of(item->childItems(), [](QQuickItem* child) { return frame_below(child); });
    }

    /// Whether the item with the keys shows it: its own accent frame, a field's accent border, the
    /// frame over a list's current row, or the grid's framed tile.
    bool marked(QQuickItem* item) {
        window->settle();
        if (frame_in(item) || QString(item->metaObject()->className()).startsWith("InputField")) return true;
        if (QQuickItem* grid = named(item, "browse-grid")) return frame_below(grid);
        for (QQuickItem* above = item; above != nullptr; above = above->parentItem()) {
            auto* highlight = above->property("highlightItem").value<QQuickItem*>();
            if (highlight != nullptr) return highlight->isVisible();
        }
        return false;
    }

    void go(const std::function<void()>& to) {
        to();
        window->settle();
    }

    /// On the listening page, the keys on Up Next's list, by its tab and then Tab.
    void tab_into_up_next() {
        window->root().forceActiveFocus();
        ASSERT_TRUE(tab_to("gf-tab-upnext"));
        window->key(Qt::Key_Return);
        window->settle();
        QQuickItem* first = window->find("ls-upnext-1");
        for (int i = 0; i < 300 && focused() != first->parentItem(); ++i) window->key(Qt::Key_Tab);
        ASSERT_EQ(focused(), first->parentItem());
    }
};

TEST_F(Keyboard, TabWalksTheWindowInReadingOrderAndShiftTabWalksBack) {
    go([&] { view->navigator().open_sidebar_entry(0); });
    // The page gave its grid the keys: the walk starts from the sidebar's first entry.
    ASSERT_TRUE(tab_to("Albums"));
    std::vector<QQuickItem*> order{focused()};
    QStringList unmarked;
    for (int i = 0; i < 300; ++i) {
        window->key(Qt::Key_Tab);
        if (focused() == order.front()) break;
        order.push_back(focused());
        if (!marked(focused())) unmarked << focused()->objectName();
    }
    EXPECT_TRUE(unmarked.isEmpty()) << unmarked.join(", ").toStdString();
    const auto at = [&](const QString& name) {
        const auto found =
            std::ranges::find_if(order, [&](QQuickItem* item) { return named(item, name) != nullptr; });
        EXPECT_NE(found, order.end()) << name.toStdString() << " is never reached";
        return found - order.begin();
    };
    // The sidebar, the navigation bar, the page's toolbar and grid, then the transport bar.
    EXPECT_LT(at("Albums"), at("back"));
    EXPECT_LT(at("back"), at("search-input"));
    EXPECT_LT(at("search-input"), at("browse-grid"));
    EXPECT_LT(at("browse-grid"), at("np-mute"));

    ASSERT_TRUE(tab_to("browse-grid"));
    window->key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), order[at("browse-grid") - 1]);

    // Enter presses a button as a click does.
    ASSERT_TRUE(tab_to("Labels"));
    window->key(Qt::Key_Return);
    EXPECT_EQ(view->navigator().route(), "shelves");
}

TEST_F(Keyboard, TheArrowsMoveTheGridsFramedTileAndEnterOpensIt) {
    go([&] { view->navigator().open_sidebar_entry(0); });
    ASSERT_TRUE(tab_to("browse-grid"));
    QQuickItem* grid = named(focused(), "browse-grid");
    auto* model = qobject_cast<ui::BrowseModel*>(grid->property("model").value<QObject*>());
    ASSERT_NE(model, nullptr);
    const auto place = [&] { return grid->property("key_place").toPoint(); };
    const QPoint first = place();
    EXPECT_EQ(first.x(), 0);
    window->settle();
    EXPECT_TRUE(window->find("tile-focus")->isVisible());

    // The side arrows belong to the grid here, not to seeking.
    window->key(Qt::Key_Right);
    window->key(Qt::Key_Right);
    EXPECT_EQ(place(), QPoint(2, first.y()));
    window->key(Qt::Key_Down);
    EXPECT_GT(place().y(), first.y());
    EXPECT_EQ(place().x(), 2);
    window->key(Qt::Key_Left);
    const QString album = model->album_at(place().y(), place().x());
    ASSERT_FALSE(album.isEmpty());
    window->key(Qt::Key_Return);
    EXPECT_EQ(view->navigator().expanded_album(), album);
    EXPECT_FALSE(view->playback().playing_item().has_value());
}

// Each list: how the page comes up, the list, and what Enter on its second row did.
struct ListCase {
    const char* what;
    std::function<void(VantorView&)> open;
    QString list;
    QString frame;
    /// Told the track of the row that Enter was pressed on, where the row has one.
    std::function<bool(VantorView&, const QString& track_id)> activated;
};

TEST_F(Keyboard, EveryListMovesItsFramedRowWithTheArrowsAndEnterOpensIt) {
    const std::vector<ListCase> cases = {
        {"labels", [](VantorView& v) { v.navigator().open_sidebar_entry(3); }, "shelves", "shelves-focus",
         [](VantorView& v, const QString&) { return v.navigator().route() == "browse"; }},
        {"artists", [](VantorView& v) { v.navigator().open_sidebar_entry(2); }, "shelves", "shelves-focus",
         [](VantorView& v, const QString&) { return v.navigator().route() == "browse"; }},
        {"playlists",
         [](VantorView& v) {
             // The library has none of its own.
             const auto& tracks = v.library().library()->tracks.tracks;
             v.playlists().create_playlist("First", {std::string(tracks.at(0).id)});
             v.playlists().create_playlist("Second", {std::string(tracks.at(1).id)});
             ASSERT_TRUE(QTest::qWaitFor([&] { return v.playlists().summaries().size() == 2; }, 15000));
             v.navigator().open_sidebar_entry(7);
         },
         "playlists-list", "playlists-focus",
         [](VantorView& v, const QString&) { return v.navigator().route() == "playlist"; }},
        {"album table",
         [](VantorView& v) {
             v.navigator().open_sidebar_entry(0);
             v.navigator().set_browse_view_mode(static_cast<int>(ViewMode::Table));
         },
         "table", "table-focus",
         [](VantorView& v, const QString&) { return !v.navigator().expanded_album().isEmpty(); }},
        {"split layout's albums",
         [](VantorView& v) {
             v.navigator().open_sidebar_entry(0);
             v.navigator().set_browse_view_mode(static_cast<int>(ViewMode::Split));
         },
         "split-index", "split-focus",
         [](VantorView& v, const QString&) { return v.navigator().route() == "album"; }},
        {"queue",
         [](VantorView& v) {
             v.playback().play_album(v.library().library()->library.albums.at(0).id, 0, false);
             if (!v.navigator().queue_open()) v.navigator().toggle_queue();
         },
         "queue-list", "queue-focus",
         [](VantorView& v, const QString& track_id) {
             const auto playing = v.playback().playing_item();
             return playing && QString::fromStdString(playing->track_id) == track_id;
         }},
    };
    for (const ListCase& one : cases) {
        SCOPED_TRACE(one.what);
        go([&] { one.open(*view); });
        window->root().forceActiveFocus();
        ASSERT_TRUE(tab_to(one.list));
        window->settle();
        QQuickItem* list = named(focused(), one.list);
        EXPECT_EQ(list->property("currentIndex").toInt(), 0);
        EXPECT_TRUE(window->find(one.frame)->isVisible());
        window->key(Qt::Key_Down);
        window->key(Qt::Key_Up);
        EXPECT_EQ(list->property("currentIndex").toInt(), 0);
        window->key(Qt::Key_Down);
        EXPECT_EQ(list->property("currentIndex").toInt(), 1);
        auto* row = list->property("currentItem").value<QQuickItem*>();
        ASSERT_NE(row, nullptr);
        const QString track_id = row->property("track_id").toString();
        window->key(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return one.activated(*view, track_id); }, 5000));
    }
}

TEST_F(Keyboard, TheSidebarAndTheSearchResultsStepWithTheArrows) {
    ASSERT_TRUE(tab_to("Albums"));
    window->key(Qt::Key_Down);
    EXPECT_EQ(focused()->objectName(), "Tracks");
    window->key(Qt::Key_Down);
    window->key(Qt::Key_Up);
    EXPECT_EQ(focused()->objectName(), "Tracks");
    window->key(Qt::Key_Return);
    EXPECT_EQ(view->navigator().route(), "tracks");

    const Album& album = library().library.albums.at(0);
    go([&] { view->navigator().search_for(QString::fromStdString(album.name.substr(0, 1))); });
    window->root().forceActiveFocus();
    ASSERT_TRUE(tab_to("sr-album-0"));
    EXPECT_TRUE(marked(focused()));
    window->key(Qt::Key_Down);
    EXPECT_EQ(focused()->objectName(), "sr-album-1");
    window->key(Qt::Key_Return);
    EXPECT_EQ(view->navigator().route(), "album");
}

// The frame marks the keys' place only while the keys are in use: a click with the pointer takes
// it away, even from a control that keeps the keys, and the next Tab or arrow brings it back.
TEST_F(Keyboard, ThePointerTakesTheFrameAwayUntilTheNextKey) {
    ASSERT_TRUE(tab_to("Albums"));
    QQuickItem* albums = focused();
    ASSERT_TRUE(marked(albums));
    window->click("Tracks");
    EXPECT_EQ(view->navigator().route(), "tracks");
    EXPECT_FALSE(frame_below(&window->root())) << "a frame stays after the click";
    window->key(Qt::Key_Down);
    EXPECT_TRUE(marked(focused()));
    window->click("Albums");
    window->key(Qt::Key_Tab);
    EXPECT_TRUE(marked(focused()));
}

// An open dialog keeps the keys: Tab goes round its own fields and buttons, never to the page.
TEST_F(Keyboard, TabStaysInAnOpenDialog) {
    go([&] { view->navigator().open_server_setup(); });
    QQuickItem* dialog = window->find("server-modal-backdrop");
    QStringList visited;
    for (int i = 0; i < 12; ++i) {
        window->key(i % 3 == 2 ? Qt::Key_Backtab : Qt::Key_Tab,
                    i % 3 == 2 ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_NE(focused(), nullptr);
        EXPECT_TRUE(dialog->isAncestorOf(focused())) << focused()->objectName().toStdString();
        visited << focused()->objectName();
    }
    visited.removeDuplicates();
    EXPECT_GT(visited.size(), 2) << visited.join(", ").toStdString();
}

// The listening page's Up Next is one stop: the arrows move its framed row, Enter plays it and
// Delete takes it out of the queue.
TEST_F(Keyboard, UpNextMovesItsFramedRowAndPlaysOrRemovesIt) {
    view->playback().play_album(library().library.albums.at(0).id, 0, false);
    go([&] { view->navigator().toggle_listening(); });
    ASSERT_EQ(view->navigator().route(), "listening");
    ASSERT_NO_FATAL_FAILURE(tab_into_up_next());
    const auto framed = [&] {
        window->settle();
        for (QQuickItem* row : focused()->childItems()) {
            auto* frame = row->findChild<QQuickItem*>("upnext-focus");
            if (frame != nullptr && frame->isVisible()) return row->objectName();
        }
        return QString();
    };
    EXPECT_EQ(framed(), "ls-upnext-1");
    window->key(Qt::Key_Down);
    window->key(Qt::Key_Down);
    window->key(Qt::Key_Up);
    EXPECT_EQ(framed(), "ls-upnext-2");
    const std::size_t queued = view->playback().queue().items.size();
    window->key(Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->playback().queue().items.size() == queued - 1; }, 5000));
    const QString next = window->find(framed())->property("track_id").toString();
    window->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto playing = view->playback().playing_item();
            return playing && QString::fromStdString(playing->track_id) == next;
        },
        5000));
}

// The page scrolls along with Up Next's framed row as the arrows move it past the window's edge.
TEST_F(Keyboard, TheListeningPageKeepsUpNextsFramedRowInView) {
    window->window().resize(1160, 560);
    // More entries than the window has room for.
    std::vector<QueueItem> items;
    for (std::size_t i = 0; i < 24; ++i)
        items.push_back(queue_item_from_entry(library().library, library().tracks.tracks.at(i)));
    view->playback().play_items(std::move(items), 0, false);
    view->playback().toggle_play_pause();
    go([&] { view->navigator().toggle_listening(); });
    ASSERT_NO_FATAL_FAILURE(tab_into_up_next());
    QQuickItem* page = window->find("listening-scroll");
    const int rows = static_cast<int>(view->playback().queue().items.size()) - 1;
    ASSERT_GT(rows, 3);
    for (int row = 1; row <= rows; ++row) {
        if (row > 1) window->key(Qt::Key_Down);
        window->settle();
        QQuickItem* shown = window->find(QString("ls-upnext-%1").arg(row));
        const QRectF in_page = shown->mapRectToItem(page, QRectF(0, 0, shown->width(), shown->height()));
        EXPECT_TRUE(in_page.top() >= 0 && in_page.bottom() <= page->height()) << "row " << row;
    }
}

// Each overlay: how it opens over the control that has the keys, and the item that holds it; none
// for a menu, which lives in the window's popup layer.
struct OverlayCase {
    const char* what;
    QString opener;
    std::function<void()> open;
    QString holder;
    /// How many of its controls Tab reaches.
    std::size_t stops;
    /// The control that has the keys as it opens, where it is not the overlay itself.
    QString first = {};
    /// What a session of it leaves behind while open, which the next opening must not show.
    std::function<void()> leave = {};
    QString left_shown = {};
};

// An overlay takes the keys as it opens, so that nothing is typed into the page under it; Tab and
// Shift+Tab go round its own controls; Escape closes it and the keys are back where they were. Each
// is made as it opens, or the first time: the third opening behaves as the first.
TEST_F(Keyboard, AnOverlayHoldsTheKeysWhileOpenAndGivesThemBackWhenItCloses) {
    const auto press = [&] { window->key(Qt::Key_Return); };
    // An address typed over the stored one and refused.
    const auto refuse_address = [&] {
        window->key(Qt::Key_A, Qt::ControlModifier);
        window->type_text("nowhere");
        window->key(Qt::Key_Return);
    };
    const std::vector<OverlayCase> cases = {
        {"equaliser", "np-mute", [&] { view->navigator().open_equalizer(); }, "eq-modal-backdrop", 8},
        {"key sheet", "np-mute", [&] { view->navigator().toggle_shortcuts(); }, "shortcuts-backdrop", 1},
        {"key sheet by ?", "np-mute", [&] { window->key(Qt::Key_Question); }, "shortcuts-backdrop", 1},
        {"palette", "np-mute", [&] { view->navigator().toggle_palette(); }, "palette-backdrop", 1,
         "palette-input"},
        {"palette by Ctrl+K", "browse-grid", [&] { window->key(Qt::Key_K, Qt::ControlModifier); },
         "palette-backdrop", 1, "palette-input"},
        {"palette from the search field", "search-input",
         [&] { window->key(Qt::Key_K, Qt::ControlModifier); }, "palette-backdrop", 1, "palette-input"},
        {"connect dialog", "np-mute", [&] { view->navigator().open_server_setup(); }, "server-modal-backdrop",
         6, "server-url-input", refuse_address, "srv-error"},
        {"offline confirm", "browse-grid",
         [&] {
             const Album& album = library().library.albums.at(0);
             view->offline().keep_album(QString::fromStdString(album.id), QString::fromStdString(album.name));
         },
         "offline-modal-backdrop", 3},
        {"new playlist by Ctrl+N", "browse-grid", [&] { window->key(Qt::Key_N, Qt::ControlModifier); },
         "playlist-modal-backdrop", 4, "playlist-name-input"},
        {"delete confirmation", "np-mute",
         [&] { view->playlist_dialog().open_delete_playlist("pl-1", "Night drive", 3); },
         "playlist-modal-backdrop", 3},
        {"rename", "np-mute", [&] { view->playlist_dialog().open_rename_playlist("pl-1", "Night drive"); },
         "playlist-modal-backdrop", 4, "playlist-name-input"},
        {"column picker by Shift+F10", "track-header", [&] { window->key(Qt::Key_F10, Qt::ShiftModifier); },
         "", 3},
        {"an album's menu", "browse-grid", [&] { window->key(Qt::Key_Menu); }, "", 3},
        {"the library menu", "sidebar-lib-picker", press, "", 2},
        {"a pin's menu", "pin-0", [&] { window->key(Qt::Key_Menu); }, "", 1},
        {"filter menu", "add-filter", press, "", 5},
        {"audio panel", "np-signal", press, "signal-path-popover", 5},
        {"a track's menu", "tracks", [&] { window->key(Qt::Key_Menu); }, "", 5},
        {"a track's menu by Shift+F10", "tracks", [&] { window->key(Qt::Key_F10, Qt::ShiftModifier); }, "",
         5},
        {"the playing card's menu from its title", "np-title", [&] { window->key(Qt::Key_Menu); }, "", 5},
        {"the playing card's menu from its star by Shift+F10", "np-star",
         [&] { window->key(Qt::Key_F10, Qt::ShiftModifier); }, "", 5},
    };
    view->playback().play_album(library().library.albums.at(0).id, 0, false);
    view->playback().toggle_play_pause();
    view->pins().toggle_pin(static_cast<int>(PinKind::Artist),
                            QString::fromStdString(std::string(library().library.albums.at(0).artist_id)));
    go([&] { view->navigator().open_sidebar_entry(0); });
    const auto in_popup = [](QQuickItem* item) {
        for (; item != nullptr; item = item->parentItem()) {
            if (item->inherits("QQuickPopupItem")) return true;
        }
        return false;
    };
    for (const OverlayCase& one : cases) {
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(fmt::format("{}, opening {}", one.what, round));
            go([&] {
                view->navigator().open_sidebar_entry(
                    one.opener == "tracks" || one.opener == "track-header" ? 1 : 0);
            });
            window->root().forceActiveFocus();
            ASSERT_TRUE(tab_to(one.opener));
            QQuickItem* opener = focused();
            one.open();
            window->settle();
            const auto holds = [&] {
                if (one.holder.isEmpty()) return in_popup(focused());
                auto* holder = window->root().findChild<QQuickItem*>(one.holder);
                return holder != nullptr && (focused() == holder || holder->isAncestorOf(focused()));
            };
            ASSERT_TRUE(holds()) << focused()->objectName().toStdString();
            if (!one.first.isEmpty()) {
                EXPECT_EQ(focused()->objectName(), one.first);
            }
            if (one.leave) {
                const auto shown = [&] {
                    window->settle();
                    return window->find(one.left_shown)->isVisible();
                };
                EXPECT_FALSE(shown()) << "left from the opening before";
                QQuickItem* first = focused();
                one.leave();
                ASSERT_TRUE(shown());
                first->forceActiveFocus();
            }
            std::set<QQuickItem*> visited;
            for (int i = 0; i < 30; ++i) {
                window->key(i % 4 == 3 ? Qt::Key_Backtab : Qt::Key_Tab,
                            i % 4 == 3 ? Qt::ShiftModifier : Qt::NoModifier);
                window->settle();
                ASSERT_TRUE(holds()) << "Tab " << i << " went to " << focused()->objectName().toStdString();
                visited.insert(focused());
            }
            EXPECT_GE(visited.size(), one.stops);
            window->key(Qt::Key_Escape);
            window->settle();
            EXPECT_FALSE(holds());
            EXPECT_EQ(focused(), opener) << focused()->objectName().toStdString();
        }
    }
    EXPECT_EQ(window->take_warnings(), QStringList());
}

// Enter in a dialog that opens with the keys on itself presses its default button: keeping an album
// offline confirms, while a deletion or a removal is only ever its own button's, and there Enter
// cancels; a sheet with nothing to confirm closes.
TEST_F(Keyboard, EnterInADialogPressesItsDefaultButton) {
    const Album& album = library().library.albums.at(0);
    const QString album_id = QString::fromStdString(album.id);
    struct Case {
        const char* what;
        std::function<void()> open;
        std::function<bool()> open_now;
        std::function<bool()> confirmed;
    };
    Offline& offline = view->offline();
    Navigator& navigator = view->navigator();
    const std::vector<Case> cases = {
        {"keeping an album", [&] { offline.keep_album(album_id, QString::fromStdString(album.name)); },
         [&] { return offline.confirm_open(); }, [&] { return offline.album_kept(album_id); }},
        {"removing all offline audio", [&] { offline.ask_remove_all(); },
         [&] { return offline.confirm_open(); }, [&] { return offline.clearing(); }},
        {"deleting a playlist",
         [&] { view->playlist_dialog().open_delete_playlist("pl-1", "Night drive", 3); },
         [&] { return view->playlist_dialog().is_open(); }, [] { return false; }},
        {"the key sheet", [&] { navigator.toggle_shortcuts(); }, [&] { return navigator.shortcuts_open(); },
         [] { return false; }},
        {"the equaliser", [&] { navigator.open_equalizer(); }, [&] { return navigator.eq_open(); },
         [] { return false; }},
    };
    go([&] { navigator.open_sidebar_entry(0); });
    ASSERT_TRUE(tab_to("browse-grid"));
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        go(one.open);
        ASSERT_TRUE(one.open_now());
        window->key(Qt::Key_Return);
        window->settle();
        EXPECT_FALSE(one.open_now());
        EXPECT_EQ(one.confirmed(), std::string_view(one.what) == "keeping an album");
        EXPECT_NE(named(focused(), "browse-grid"), nullptr) << "the keys are back where they were";
    }
    EXPECT_EQ(window->take_warnings(), QStringList());
}

// A dialog opened from a menu's entry gives the keys back, as it closes, to the control that opened
// the menu, which the menu lent them from.
TEST_F(Keyboard, ADialogOpenedFromAMenuGivesTheKeysBackToTheMenusControl) {
    struct Case {
        QString opener;
        QString entry;
        std::function<bool()> open_now;
    };
    const std::vector<Case> cases = {
        {"np-title", "Edit metadata\u2026", [&] { return view->tag_editor().is_open(); }},
        {"browse-grid", "Edit metadata\u2026", [&] { return view->tag_editor().is_open(); }},
        {"browse-grid", "Keep on", [&] { return view->offline().confirm_open(); }},
    };
    view->playback().play_album(library().library.albums.at(0).id, 0, false);
    view->playback().toggle_play_pause();
    for (const Case& one : cases) {
        SCOPED_TRACE(fmt::format("{} from {}", one.entry.toStdString(), one.opener.toStdString()));
        go([&] { view->navigator().open_sidebar_entry(0); });
        window->root().forceActiveFocus();
        ASSERT_TRUE(tab_to(one.opener));
        QQuickItem* opener = focused();
        window->key(Qt::Key_Menu);
        window->settle();
        for (int i = 0; i < 20 && !focused()->property("label").toString().startsWith(one.entry); ++i)
            window->key(Qt::Key_Down);
        window->key(Qt::Key_Return);
        window->settle();
        ASSERT_TRUE(one.open_now());
        window->key(Qt::Key_Escape);
        window->settle();
        ASSERT_FALSE(one.open_now());
        EXPECT_EQ(focused(), opener) << focused()->objectName().toStdString();
    }
    EXPECT_EQ(window->take_warnings(), QStringList());
}

// A page whose view is loaded on its first visit takes the keys as a page made at start does: on
// arrival by its key, and again by Back and Forward, the keys are on the page and Tab goes on
// inside it, never left on a control of the page that went.
TEST_F(Keyboard, APageLoadedOnItsFirstVisitHasTheKeysOnEveryArrival) {
    struct Arrival {
        const char* what;
        std::function<void()> go;
        QString route;
    };
    const QString album = QString::fromStdString(library().library.albums.at(0).id);
    view->playback().play_album(library().library.albums.at(0).id, 0, false);
    view->playback().toggle_play_pause();
    const auto back = [&] { window->key(Qt::Key_BracketLeft, Qt::ControlModifier); };
    const auto forward = [&] { window->key(Qt::Key_BracketRight, Qt::ControlModifier); };
    const std::vector<Arrival> arrivals = {
        {"Ctrl+, to the settings", [&] { window->key(Qt::Key_Comma, Qt::ControlModifier); }, "settings"},
        {"Back to the albums", back, "browse"},
        {"Forward to the settings", forward, "settings"},
        {"Ctrl+L to the listening page", [&] { window->key(Qt::Key_L, Qt::ControlModifier); }, "listening"},
        {"Enter on an album's page", [&] { view->navigator().open_album(album); }, "album"},
        {"Back to the listening page", back, "listening"},
        {"Forward to the album's page", forward, "album"},
        {"Enter on the playlists", [&] { view->navigator().open_sidebar_entry(7); }, "playlists"},
        {"Back to the album's page", back, "album"},
    };
    go([&] { view->navigator().open_sidebar_entry(0); });
    ASSERT_TRUE(tab_to("browse-grid"));
    QQuickItem* pages = window->find("page");
    ASSERT_NE(pages, nullptr);
    for (const Arrival& arrival : arrivals) {
        SCOPED_TRACE(arrival.what);
        go(arrival.go);
        ASSERT_EQ(view->navigator().route(), arrival.route);
        ASSERT_NE(focused(), nullptr);
        // A page with no list yet, as the playlists are without any, leaves them where its page stands.
        EXPECT_TRUE(focused() == pages || pages->isAncestorOf(focused()))
            << "the keys are on " << focused()->objectName().toStdString();
        // A page that holds the keys itself, with no list to give them, goes on to its own first
        // control, not to the window's first.
        bool held_by_page = true;
        for (QQuickItem* above = focused(); above != nullptr; above = above->parentItem())
            held_by_page = held_by_page && !above->activeFocusOnTab();
        window->key(Qt::Key_Tab);
        EXPECT_TRUE(focused() != nullptr && focused()->isVisible() &&
                    focused() != window->window().contentItem());
        if (held_by_page) {
            EXPECT_TRUE(pages->isAncestorOf(focused()))
                << "Tab went to " << focused()->objectName().toStdString();
        }
    }
    EXPECT_EQ(window->take_warnings(), QStringList());
}

// The accent frame reads in both schemes, small and large: over a tile, a sidebar entry and a
// button of the transport bar.
TEST_F(Keyboard, TheMarkOfTheKeysReadsInADarkAndALightScheme) {
    go([&] { view->navigator().open_sidebar_entry(0); });
    for (const QSize size : {QSize(1000, 640), QSize(1600, 1000)}) {
        window->window().resize(size);
        window->root().setSize(size);
        for (const ColorScheme scheme : {ColorScheme::PlainDark, ColorScheme::PlainLight}) {
            ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
            const std::string name = fmt::format("keys-{}x{}-{}", size.width(), size.height(),
                                                 scheme == ColorScheme::PlainDark ? "dark" : "light");
            for (const char* stop : {"browse-grid", "Labels", "np-play", "table", "split-index"}) {
                const std::string_view which(stop);
                const ViewMode mode = which == "table"         ? ViewMode::Table
                                      : which == "split-index" ? ViewMode::Split
                                                               : ViewMode::Grid;
                go([&] { view->navigator().set_browse_view_mode(static_cast<int>(mode)); });
                window->root().forceActiveFocus();
                ASSERT_TRUE(tab_to(stop));
                if (which != "Labels" && which != "np-play")
                    window->key(which == "browse-grid" ? Qt::Key_Right : Qt::Key_Down);
                EXPECT_TRUE(marked(focused())) << stop;
                EXPECT_TRUE(std::filesystem::exists(window->save_screenshot(name + "-" + stop)));
            }
        }
    }
    ui::Theme::instance().apply(ColorScheme::PlainDark, std::nullopt, std::nullopt);
}

// In the light scheme, every stop of every page that the sidebar and the window's keys reach shows
// the mark of the keys, whole: the pages, a label's and an artist's albums, the settings, the
// listening page, search results, the queue and the dialogs.
TEST_F(Keyboard, EveryStopOfEveryPageShowsTheMarkInTheLightScheme) {
    struct Page {
        QString what;
        std::function<void()> open;
    };
    const auto row_of = [&](int entry) {
        return [&, entry] {
            view->navigator().open_sidebar_entry(entry);
            window->settle();
            window->root().forceActiveFocus();
            ASSERT_TRUE(tab_to("shelves"));
            window->key(Qt::Key_Return);
        };
    };
    std::vector<Page> pages;
    for (int entry = 0; entry <= 11; ++entry)
        pages.push_back({QString("sidebar entry %1").arg(entry),
                         [&, entry] { view->navigator().open_sidebar_entry(entry); }});
    pages.push_back({"a label's albums", row_of(3)});
    pages.push_back({"an artist's albums", row_of(2)});
    pages.push_back({"settings", [&] { view->navigator().toggle_settings(); }});
    pages.push_back({"listening", [&] { view->navigator().toggle_listening(); }});
    pages.push_back({"search results", [&] { view->navigator().search_for("a"); }});
    pages.push_back({"queue", [&] { view->navigator().toggle_queue(); }});
    // And the dialogs over them, which hold Tab inside.
    const QString album = QString::fromStdString(library().library.albums.at(0).id);
    pages.push_back({"connection", [&] { view->navigator().open_server_setup(); }});
    pages.push_back({"new playlist", [&] { view->playlist_dialog().open_new_playlist(); }});
    pages.push_back({"tag editor", [&] { view->tag_editor().open_for_album(album, "x"); }});
    pages.push_back({"equaliser", [&] { view->navigator().open_equalizer(); }});
    pages.push_back({"key reference", [&] { view->navigator().toggle_shortcuts(); }});
    pages.push_back({"keep offline", [&] { view->offline().keep_album(album, "x"); }});
    view->playback().play_album(library().library.albums.at(0).id, 0, false);
    view->playback().toggle_play_pause();
    ui::Theme::instance().apply(ColorScheme::PlainLight, std::nullopt, std::nullopt);
    std::set<QQuickItem*> seen;
    QStringList unmarked;
    for (const Page& page : pages) {
        go([&] {
            Navigator& navigator = view->navigator();
            if (navigator.queue_open()) navigator.toggle_queue();
            navigator.close_server_setup();
            navigator.close_equalizer();
            navigator.close_shortcuts();
            view->playlist_dialog().close();
            view->tag_editor().close_metadata_editor();
            view->offline().close_offline_confirm();
            navigator.open_sidebar_entry(0);
        });
        window->root().forceActiveFocus();
        go(page.open);
        QQuickItem* first = nullptr;
        for (int i = 0; i < 300; ++i) {
            window->key(Qt::Key_Tab);
            QQuickItem* now = focused();
            if (now == nullptr || now == first) break;
            if (first == nullptr) first = now;
            // The sidebar and the bars once, on the first page.
            if (!seen.insert(now).second) continue;
            QString name;
            for (QQuickItem* item = now; item != nullptr && name.isEmpty(); item = item->parentItem())
                name = item->objectName();
            // A list's header frames the cell of its own that the keys are on.
            if (!marked(now) && !frame_below(now)) {
                unmarked << QString("%1: %2 (%3)").arg(page.what, name, now->metaObject()->className());
                continue;
            }
            for (QQuickItem* frame : shown_frames(now)) {
                const QRectF mark = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
                for (QQuickItem* above = frame->parentItem(); above != nullptr; above = above->parentItem()) {
                    if (!above->clip()) continue;
                    const QRectF room = above->mapRectToScene(QRectF(0, 0, above->width(), above->height()));
                    if (!room.adjusted(-0.5, -0.5, 0.5, 0.5).contains(mark)) {
                        unmarked << QString("%1: %2 cut by %3 %4")
                                        .arg(page.what, name, above->objectName(),
                                             above->metaObject()->className());
                        break;
                    }
                }
            }
        }
    }
    ui::Theme::instance().apply(ColorScheme::PlainDark, std::nullopt, std::nullopt);
    EXPECT_TRUE(unmarked.isEmpty()) << unmarked.join("\n").toStdString();
}

// The frame on a text that Tab stops at stands off its letters, as a button's padding keeps it off
// its label, and nothing cuts it: the playing card's title, artist and label.
TEST_F(Keyboard, TheMarkOnATextStandsOffItsLettersWhole) {
    view->playback().play_album(library().library.albums.at(0).id, 0, false);
    view->playback().toggle_play_pause();
    go([&] { view->navigator().open_sidebar_entry(0); });
    for (const char* stop : {"np-title", "np-artist-0", "np-label"}) {
        SCOPED_TRACE(stop);
        window->root().forceActiveFocus();
        ASSERT_TRUE(tab_to(stop));
        window->settle();
        QQuickItem* text = named(focused(), stop);
        QQuickItem* frame = nullptr;
        for (QQuickItem* child : focused()->childItems()) {
            if (QString(child->metaObject()->className()).startsWith("FocusFrame")) frame = child;
        }
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->isVisible());
        const QRectF letters = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
        const QRectF mark = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
        EXPECT_TRUE(mark.adjusted(2, 2, -2, -2).contains(letters))
            << "the frame's inner edge touches the text";
        for (QQuickItem* above = frame->parentItem(); above != nullptr; above = above->parentItem()) {
            if (!above->clip()) continue;
            const QRectF room = above->mapRectToScene(QRectF(0, 0, above->width(), above->height()));
            EXPECT_TRUE(room.contains(mark)) << "cut by " << above->metaObject()->className();
        }
    }
    ui::Theme::instance().apply(ColorScheme::PlainDark, std::nullopt, std::nullopt);
}

// A control filled with the accent, where an accent frame would vanish, is marked in a colour that
// stands out from its fill.
TEST_F(Keyboard, TheMarkStandsOutFromAControlFilledWithTheAccent) {
    struct Filled {
        const char* stop;
        std::function<void()> open;
    };
    const std::vector<Filled> controls = {
        {"album-play",
         [&] { view->navigator().open_album(QString::fromStdString(library().library.albums.at(0).id)); }},
        {"pl-modal-submit", [&] { view->playlist_dialog().open_delete_playlist("pl-1", "Night drive", 3); }},
        {"offline-modal-confirm", [&] { view->offline().ask_remove_all(); }},
    };
    const auto frame_of = [](QQuickItem* item) -> QQuickItem* {
        for (QQuickItem* child : item->childItems()) {
            if (QString(child->metaObject()->className()).startsWith("FocusFrame")) return child;
        }
        return nullptr;
    };
    for (const ColorScheme scheme : {ColorScheme::PlainDark, ColorScheme::PlainLight}) {
        ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
        for (const Filled& control : controls) {
            SCOPED_TRACE(fmt::format("{} in {}", control.stop, ui::scheme_info(scheme).name));
            go([&] { view->navigator().open_sidebar_entry(0); });
            window->root().forceActiveFocus();
            go(control.open);
            ASSERT_TRUE(tab_to(control.stop));
            QQuickItem* filled = named(focused(), control.stop);
            QQuickItem* frame = frame_of(focused());
            ASSERT_NE(frame, nullptr);
            window->settle();
            ASSERT_TRUE(frame->isVisible());
            const auto fill = filled->property("color").value<QColor>();
            ASSERT_EQ(fill, QColor(ui::Theme::instance().property("accent").value<QColor>()));
            // The mark draws its border in an item of its own, made as it first shows.
            ASSERT_EQ(frame->childItems().size(), 1);
            const QObject* border = frame->childItems().at(0)->property("border").value<QObject*>();
            const auto mark = border->property("color").value<QColor>();
            EXPECT_NE(mark, fill);
            window->key(Qt::Key_Escape);
        }
    }
    ui::Theme::instance().apply(ColorScheme::PlainDark, std::nullopt, std::nullopt);
    EXPECT_EQ(window->take_warnings(), QStringList());
}

}  // namespace
}  // namespace vantor::test
