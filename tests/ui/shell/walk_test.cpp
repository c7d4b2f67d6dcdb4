// Every control that the pointer can use, on every page and in every dialog, menu and overlay, is
// reached by the keys alone. The controls are found in the window itself, as whatever shows the
// pointing hand, so that a new one that Tab misses fails here without anyone listing it.

#include "library/browse_state.hpp"
#include "support/ui/root_view.hpp"
#include "ui/theme/theme.hpp"

#include <QKeySequence>
#include <QQuickItem>
#include <QTest>

#include <gmock/gmock.h>

#include <functional>
#include <map>

namespace vantor::test {
namespace {

const QByteArray window_qml = "import Vantor\nMain { anchors.fill: parent }";

/// The name a control goes by: its own, or that of the nearest item above it with one.
QString name_of(const QQuickItem* item) {
    for (const QQuickItem* above = item; above != nullptr; above = above->parentItem()) {
        if (!above->objectName().isEmpty()) return above->objectName();
    }
    return QString::fromLatin1(item->metaObject()->className());
}

/// The pointer's controls below `item` that show now: the areas that turn the pointer into a hand.
void collect_controls(QQuickItem* item, std::vector<QQuickItem*>& found) {
    if (!item->isVisible() || !item->isEnabled() || item->opacity() == 0.0) return;
    if (item->inherits("QQuickMouseArea") && item->width() > 0 && item->height() > 0 &&
        item->property("cursorShape").toInt() == Qt::PointingHandCursor)
        found.push_back(item);
    for (QQuickItem* child : item->childItems()) collect_controls(child, found);
}

class Walk : public RootViewTest {
  protected:
    Walk() : RootViewTest(window_qml, {1280, 800}, {"--reference", "60:300:3"}) {}

    QQuickItem* focused() { return window->window().activeFocusItem(); }

    /// The album with the most tracks, whose panels and forms are the longest.
    std::string most_tracks_album() {
        std::map<std::string, int> counts;
        for (const auto& track : library().tracks.tracks) ++counts[*track.albumId];
        return std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; })->first;
    }

    void go(const std::function<void()>& to) {
        to();
        window->settle();
    }

    /// Tabs round the window, or the overlay that holds the keys, once; each stop with the number
    /// of presses that reached it.
    std::map<QQuickItem*, int> tab_round() {
        std::map<QQuickItem*, int> stops;
        QQuickItem* first = nullptr;
        for (int presses = 1; presses <= 400; ++presses) {
            window->key(Qt::Key_Tab);
            QQuickItem* now = focused();
            if (now == nullptr || now == first) break;
            if (first == nullptr) first = now;
            stops.emplace(now, presses);
        }
        return stops;
    }

    /// The controls that show now and that no stop of a round of Tab reaches: a stop reaches the
    /// control it is, and the rows of a list or a grid that it moves through with the arrows.
    QStringList unreached(const char* scene) {
        // An open dialog, panel or menu stands over the rest, which the pointer can't reach either.
        QQuickItem* scope = focused();
        while (scope != nullptr && !scope->property("keeps_tab").toBool() &&
               !scope->inherits("QQuickPopupItem"))
            scope = scope->parentItem();
        if (scope == nullptr) scope = window->window().contentItem();
        std::vector<QQuickItem*> controls;
        collect_controls(scope, controls);
        const auto stops = tab_round();
        QStringList missed;
        for (QQuickItem* area : controls) {
            QString path;
            for (const auto& [stop, presses] : stops) {
                // A row with the keys stands for its list, whose rows the arrows go through.
                QQuickItem* list = stop;
                while (list != nullptr && !list->inherits("QQuickItemView") &&
                       !list->property("takes_side_arrows").toBool())
                    list = list->parentItem();
                const bool own = stop == area->parentItem() || stop == area;
                if (own || (list != nullptr && list->isAncestorOf(area)) ||
                    (stop->isAncestorOf(area) && !stop->inherits("QQuickFlickable"))) {
                    path = QString("Tab×%1").arg(presses);
                    break;
                }
            }
            if (path.isEmpty())
                missed << name_of(area);
            else
                qInfo().noquote() << scene << name_of(area) << path;
        }
        missed.removeDuplicates();
        return missed;
    }
};

TEST_F(Walk, TabReachesEveryControlOfEveryPageAndOverlay) {
    struct Scene {
        const char* name;
        std::function<void()> open;
    };
    const auto& albums = library().library.albums;
    const QString album = QString::fromStdString(albums.at(0).id);
    const std::vector<Scene> scenes = {
        {"albums", [&] { view->navigator().open_sidebar_entry(0); }},
        {"expanded album", [&] { view->navigator().set_expanded_album(album); }},
        {"album table",
         [&] {
             view->navigator().set_expanded_album({});
             view->navigator().set_browse_view_mode(static_cast<int>(ViewMode::Table));
         }},
        {"split", [&] { view->navigator().set_browse_view_mode(static_cast<int>(ViewMode::Split)); }},
        {"contact", [&] { view->navigator().set_browse_view_mode(static_cast<int>(ViewMode::Contact)); }},
        {"tracks", [&] { view->navigator().open_sidebar_entry(1); }},
        {"artists", [&] { view->navigator().open_sidebar_entry(2); }},
        {"labels", [&] { view->navigator().open_sidebar_entry(3); }},
        {"album page", [&] { view->navigator().open_album(album); }},
        {"search", [&] { view->navigator().search_for("a"); }},
        {"settings", [&] { view->navigator().toggle_settings(); }},
        {"listening", [&] { view->navigator().toggle_listening(); }},
        {"queue", [&] { view->navigator().toggle_queue(); }},
        {"connect dialog", [&] { view->navigator().open_server_setup(); }},
        {"new playlist",
         [&] {
             view->navigator().close_server_setup();
             view->playlist_dialog().open_new_playlist();
         }},
        {"keep offline",
         [&] {
             view->playlist_dialog().close();
             view->offline().keep_album(album, "x");
         }},
        {"remove all",
         [&] {
             view->offline().close_offline_confirm();
             view->offline().ask_remove_all();
         }},
        {"tag editor",
         [&] {
             view->offline().close_offline_confirm();
             view->tag_editor().open_for_album(album, "x");
         }},
        {"equaliser",
         [&] {
             view->tag_editor().close_metadata_editor();
             view->navigator().open_equalizer();
         }},
    };
    view->playback().play_album(albums.at(0).id, 0, false);
    view->playback().toggle_play_pause();
    QStringList all;
    for (const Scene& scene : scenes) {
        window->root().forceActiveFocus();
        go(scene.open);
        const QStringList missed = unreached(scene.name);
        // The mark of the keys on the stop the round began at, in a dark and a light scheme.
        window->key(Qt::Key_Tab);
        for (const ColorScheme scheme : {ColorScheme::PlainDark, ColorScheme::PlainLight}) {
            ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
            window->settle();
            window->save_screenshot(
                fmt::format("walk-{}-{}", scene.name, scheme == ColorScheme::PlainDark ? "dark" : "light"));
        }
        ui::Theme::instance().apply(ColorScheme::PlainDark, std::nullopt, std::nullopt);
        for (const QString& one : missed) all << QString("%1: %2").arg(scene.name, one);
    }
    EXPECT_TRUE(all.isEmpty()) << all.join("\n").toStdString();
}

/// The list or grid that holds the keys, through the row that has them; none where no list does.
QQuickItem* list_holding(QQuickItem* item) {
    for (; item != nullptr; item = item->parentItem()) {
        if (item->inherits("QQuickItemView") || item->property("takes_side_arrows").toBool()) return item;
    }
    return nullptr;
}

/// Where the list's keys are: its current row, or the grid's framed tile.
QVariant place_of(QQuickItem* list) {
    const QVariant place = list->property("key_place");
    return place.isValid() ? place : list->property("currentIndex");
}

// After each way of going to a page or of leaving a dialog, the keys are in the page's list, and
// the arrows move it at once.
TEST_F(Walk, TheKeysLandInThePagesListAfterEveryWayOfGettingThere) {
    struct Arrival {
        const char* what;
        std::function<void()> go;
    };
    const auto tab_to = [&](const QString& name) {
        for (int i = 0; i < 300; ++i) {
            window->key(Qt::Key_Tab);
            if (focused() != nullptr && name_of(focused()) == name) return true;
        }
        return false;
    };
    const std::vector<Arrival> arrivals = {
        {"Enter on a sidebar entry",
         [&] {
             ASSERT_TRUE(tab_to("Labels"));
             window->key(Qt::Key_Return);
         }},
        {"Enter on a row", [&] { window->key(Qt::Key_Return); }},
        {"Back from a label's page", [&] { window->key(Qt::Key_BracketLeft, Qt::ControlModifier); }},
        {"Enter on a sidebar entry again",
         [&] {
             ASSERT_TRUE(tab_to("Albums"));
             window->key(Qt::Key_Return);
         }},
        {"a view switch with 3", [&] { window->key(Qt::Key_3); }},
        {"Escape from the connect dialog",
         [&] {
             view->navigator().open_server_setup();
             window->settle();
             window->key(Qt::Key_Escape);
         }},
        {"closing the tag editor",
         [&] {
             view->navigator().open_sidebar_entry(1);
             window->settle();
             view->tag_editor().open_for_track(QString::fromStdString(library().tracks.tracks.at(0).id), "x",
                                               {});
             window->settle();
             window->key(Qt::Key_Escape);
         }},
    };
    go([&] { view->navigator().open_sidebar_entry(0); });
    for (const Arrival& arrival : arrivals) {
        SCOPED_TRACE(arrival.what);
        go(arrival.go);
        QQuickItem* list = list_holding(focused());
        ASSERT_NE(list, nullptr) << "the keys are on " << name_of(focused()).toStdString();
        const QVariant before = place_of(list);
        window->key(Qt::Key_Down);
        EXPECT_NE(place_of(list), before) << name_of(list).toStdString();
    }
}

// The arrows step through the entries of a menu that show, and the highlight is never out of sight.
TEST_F(Walk, TheArrowsOfAMenuPassOverItsHiddenEntries) {
    go([&] { view->navigator().open_sidebar_entry(1); });
    for (int i = 0; i < 300 && list_holding(focused()) == nullptr; ++i) window->key(Qt::Key_Tab);
    ASSERT_NE(list_holding(focused()), nullptr);
    window->key(Qt::Key_Menu);
    window->settle();
    QStringList lost;
    for (int i = 0; i < 20; ++i) {
        window->key(Qt::Key_Down);
        window->settle();
        QQuickItem* item = focused();
        if (item == nullptr || !item->isVisible() || item->height() <= 0) lost << QString::number(i);
    }
    EXPECT_TRUE(lost.isEmpty()) << "no entry shows after Down " << lost.join(", ").toStdString();
    window->key(Qt::Key_Escape);
}

// In the grid, the menu key and Shift+F10 open the menu of the framed album, as in the tables.
TEST_F(Walk, TheMenuKeyOpensTheFramedAlbumsMenuInTheGrid) {
    go([&] { view->navigator().open_sidebar_entry(0); });
    const auto in_popup = [](QQuickItem* item) {
        for (; item != nullptr; item = item->parentItem()) {
            if (item->inherits("QQuickPopupItem")) return true;
        }
        return false;
    };
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}}) {
        for (int i = 0; i < 300 && name_of(focused()) != "browse-grid"; ++i) window->key(Qt::Key_Tab);
        ASSERT_EQ(name_of(focused()), "browse-grid");
        window->key(key, modifiers);
        window->settle();
        EXPECT_TRUE(in_popup(focused())) << name_of(focused()).toStdString();
        window->key(Qt::Key_Escape);
        window->settle();
        EXPECT_EQ(name_of(focused()), "browse-grid");
    }
}

// Each page or part longer than the window keeps the control with the keys in view all the way
// down, and Page Down, Page Up, End and Home scroll it.
TEST_F(Walk, EveryScrollingPageFollowsTheKeysAndScrollsByThePage) {
    struct Scroller {
        const char* name;
        std::function<void()> open;
    };
    const QString album = QString::fromStdString(most_tracks_album());
    const std::vector<Scroller> scrollers = {
        {"settings-scroll", [&] { view->navigator().toggle_settings(); }},
        {"sidebar-entries", [&] { view->navigator().open_sidebar_entry(0); }},
        {"split-inspector",
         [&] {
             view->navigator().open_sidebar_entry(0);
             view->navigator().set_browse_view_mode(static_cast<int>(ViewMode::Split));
             view->navigator().set_expanded_album(album);
         }},
    };
    window->window().resize(1280, 400);
    for (const Scroller& scroller : scrollers) {
        SCOPED_TRACE(scroller.name);
        window->root().forceActiveFocus();
        go(scroller.open);
        QQuickItem* page = window->find(scroller.name);
        ASSERT_NE(page, nullptr);
        const auto offset = [&] { return page->property("contentY").toDouble(); };
        const double origin = page->property("originY").toDouble();
        const double room = page->property("contentHeight").toDouble() - page->height();
        ASSERT_GT(room, 100) << "the part fits in the window";
        QStringList hidden;
        double lowest = 0;
        bool was_in = false;
        for (int i = 0; i < 300; ++i) {
            window->key(Qt::Key_Tab);
            window->settle();
            QQuickItem* item = focused();
            const bool in = item != nullptr && page->isAncestorOf(item);
            if (was_in && !in) break;
            was_in = in;
            if (!in) continue;
            // A list that the page scrolls as a whole shows its current row.
            QQuickItem* shown = item->property("currentItem").value<QQuickItem*>();
            if (shown == nullptr) shown = item;
            const QRectF in_page = shown->mapRectToItem(
                page, QRectF(0, 0, shown->width(), std::min(shown->height(), page->height())));
            if (in_page.top() < 0 || in_page.bottom() > page->height()) hidden << name_of(item);
            lowest = std::max(lowest, offset());
        }
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(", ").toStdString();
        EXPECT_GT(lowest, origin) << "Tab never went below the fold";

        window->key(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(page->isAncestorOf(focused())) << name_of(focused()).toStdString();
        // Home and End are a field's own.
        if (focused()->inherits("QQuickTextInput")) window->key(Qt::Key_Backtab, Qt::ShiftModifier);

        window->key(Qt::Key_Home);
        window->settle();
        EXPECT_EQ(offset(), origin);
        window->key(Qt::Key_PageDown);
        window->settle();
        EXPECT_GT(offset(), origin + std::min(room, page->height() / 2) - 1);
        window->key(Qt::Key_End);
        window->settle();
        EXPECT_EQ(offset(), origin + room);
        window->key(Qt::Key_PageUp);
        window->settle();
        EXPECT_LT(offset(), origin + room);
    }
}

// With an album open in the grid, its panel's controls have the keys on their own: the grid's
// tile loses its frame, the side arrows leave the grid where it is, and Shift+Tab from the panel
// goes back to the grid.
TEST_F(Walk, AnOpenAlbumsPanelKeepsItsKeysApartFromTheGrid) {
    go([&] { view->navigator().open_sidebar_entry(0); });
    for (int i = 0; i < 300 && name_of(focused()) != "browse-grid"; ++i) window->key(Qt::Key_Tab);
    ASSERT_EQ(name_of(focused()), "browse-grid");
    QQuickItem* grid = list_holding(focused());
    window->key(Qt::Key_Return);
    window->settle();
    QQuickItem* panel = window->find("expanded-album");
    window->key(Qt::Key_Tab);
    window->settle();
    ASSERT_TRUE(panel->isAncestorOf(focused())) << name_of(focused()).toStdString();
    QQuickItem* first = focused();
    const QVariant place = place_of(grid);
    for (const int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up}) {
        window->key(key);
        window->settle();
        EXPECT_EQ(place_of(grid), place) << QKeySequence(key).toString().toStdString();
        EXPECT_EQ(focused(), first) << QKeySequence(key).toString().toStdString();
    }
    EXPECT_FALSE(window->find("tile-focus")->isVisible()) << "two marks of the keys at once";
    window->key(Qt::Key_Backtab, Qt::ShiftModifier);
    window->settle();
    EXPECT_EQ(list_holding(focused()), grid) << name_of(focused()).toStdString();
    EXPECT_TRUE(window->find("tile-focus")->isVisible());
}

}  // namespace
}  // namespace vantor::test
