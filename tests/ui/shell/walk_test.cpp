// Every control that the pointer can use, on every page and in every dialog, menu and overlay, is
// reached and used by the keys alone. The controls are found in the window itself, as whatever
// shows the pointing hand, so that a new one that Tab misses, or that does nothing, fails here
// without anyone listing it.

#include "app/qt_text.hpp"
#include "library/browse_state.hpp"
#include "library/nav_target.hpp"
#include "support/ui/root_view.hpp"
#include "ui/theme/theme.hpp"

#include <QKeySequence>
#include <QPointer>
#include <QQuickItem>
#include <QTest>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>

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
    /// The stops of a round of Tab, each with the presses that reached it first.
    using Stops = std::vector<std::pair<QPointer<QQuickItem>, int>>;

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

    bool audio_panel_open() {
        auto* panel = window->window().contentItem()->findChild<QQuickItem*>("signal-path-popover");
        return panel != nullptr && panel->isVisible();
    }

    /// What a press may have changed that the next one must not start from: the page, the history
    /// and what is open over the page.
    QString state() {
        const Navigator& navigator = view->navigator();
        return QString("%1 %2/%3 %4%5%6%7%8%9%10%11%12%13 %14 %15")
            .arg(navigator.route())
            .arg(navigator.history().index())
            .arg(navigator.history().size())
            .arg(navigator.queue_open())
            .arg(navigator.palette_open())
            .arg(navigator.eq_open())
            .arg(navigator.shortcuts_open())
            .arg(navigator.server_setup_open())
            .arg(view->playlist_dialog().is_open())
            .arg(view->offline().confirm_open())
            .arg(view->tag_editor().is_open())
            .arg(in_popup(focused()))
            .arg(audio_panel_open())
            .arg(navigator.expanded_album())
            .arg(view->navigator().page());
    }

    /// Back to the albums' grid with nothing open over it.
    void calm() {
        for (int i = 0; i < 4 && (in_popup(focused()) || audio_panel_open()); ++i)
            window->key(Qt::Key_Escape);
        Navigator& navigator = view->navigator();
        navigator.close_shortcuts();
        navigator.close_palette();
        navigator.close_equalizer();
        if (navigator.queue_open()) navigator.toggle_queue();
        navigator.close_server_setup();
        view->playlist_dialog().close();
        view->offline().close_offline_confirm();
        view->tag_editor().close_metadata_editor();
        navigator.open_sidebar_entry(0);
        navigator.set_expanded_album({});
        navigator.set_browse_view_mode(static_cast<int>(ViewMode::Grid));
        // The listening page opens on the tab it was left at: the first, as the walk found it.
        navigator.set_listening_tab(0);
        window->settle();
        window->root().forceActiveFocus();
    }

    static bool in_popup(QQuickItem* item) {
        for (; item != nullptr; item = item->parentItem()) {
            if (item->inherits("QQuickPopupItem")) return true;
        }
        return false;
    }

    /// The window as drawn once it has come to rest, its motions over.
    QImage still() {
        QImage shown = window->window().grabWindow();
        for (int i = 0; i < 12; ++i) {
            window->settle();
            QImage again = window->window().grabWindow();
            if (again == shown) break;
            shown = std::move(again);
        }
        return shown;
    }

    /// Whether a press of `key` on the control with the keys did anything that shows: the window
    /// changes, or the keys go elsewhere.
    bool answers(int key) {
        QQuickItem* before_focus = focused();
        const QImage before = still();
        const QString before_state = state();
        window->key(key);
        for (int i = 0; i < 12; ++i) {
            if (focused() != before_focus || state() != before_state ||
                window->window().grabWindow() != before)
                return true;
            window->settle();
        }
        return false;
    }

    /// Tabs round the window, or the overlay that holds the keys, once; each stop with the number
    /// of presses that reached it. A page may remake its rows while the keys go round, as a list
    /// does when its tracks arrive: a stop or a control it made is held only as long as it lives.
    Stops tab_round() {
        Stops stops;
        QPointer<QQuickItem> first;
        for (int presses = 1; presses <= 400; ++presses) {
            window->key(Qt::Key_Tab);
            QQuickItem* now = focused();
            if (now == nullptr || now == first) break;
            if (first == nullptr) first = now;
            add_stop(stops, now, presses);
        }
        return stops;
    }
    static void add_stop(Stops& stops, QQuickItem* stop, int presses) {
        if (std::ranges::none_of(stops, [stop](const auto& one) { return one.first == stop; }))
            stops.emplace_back(stop, presses);
    }

    /// The controls that show now and that no stop of a round of Tab reaches: a stop reaches the
    /// control it is, and the rows of a list or a grid that it moves through with the arrows. The
    /// stops that reach a control go into `reaching`, with the presses of Tab that reach them.
    QStringList unreached(const char* scene, Stops& reaching) {
        // An open dialog, panel or menu stands over the rest, which the pointer can't reach either.
        QQuickItem* scope = focused();
        while (scope != nullptr && !scope->property("keeps_tab").toBool() &&
               !scope->inherits("QQuickPopupItem"))
            scope = scope->parentItem();
        if (scope == nullptr) scope = window->window().contentItem();
        std::vector<QQuickItem*> found;
        collect_controls(scope, found);
        const std::vector<QPointer<QQuickItem>> controls(found.begin(), found.end());
        const Stops stops = tab_round();
        QStringList missed;
        for (QQuickItem* area : controls) {
            if (area == nullptr) continue;
            QString path;
            for (const auto& [stop, presses] : stops) {
                if (stop == nullptr) continue;
                // A row with the keys stands for its list, whose rows the arrows go through.
                QQuickItem* list = stop;
                while (list != nullptr && !list->inherits("QQuickItemView") &&
                       !list->property("takes_side_arrows").toBool())
                    list = list->parentItem();
                const bool own = stop == area->parentItem() || stop == area;
                // So does a field whose arrows move through a list's rows, as the palette's does.
                auto* steered = stop->property("steers").value<QQuickItem*>();
                if (own || (list != nullptr && list->isAncestorOf(area)) ||
                    (steered != nullptr && steered->isAncestorOf(area)) ||
                    (stop->isAncestorOf(area) && !stop->inherits("QQuickFlickable"))) {
                    path = QString("Tab×%1").arg(presses);
                    add_stop(reaching, stop, presses);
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

/// A scene of the walk, opened from the albums' grid with nothing open over it.
struct Scene {
    const char* name;
    std::function<void(VantorView&, const QString& album)> open;
};

const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all = {
        {"Albums", [](VantorView&, const QString&) {}},
        {"ExpandedAlbum",
         [](VantorView& view, const QString& album) { view.navigator().set_expanded_album(album); }},
        {"AlbumTable",
         [](VantorView& view, const QString&) {
             view.navigator().set_browse_view_mode(static_cast<int>(ViewMode::Table));
         }},
        {"Split",
         [](VantorView& view, const QString&) {
             view.navigator().set_browse_view_mode(static_cast<int>(ViewMode::Split));
         }},
        {"Contact",
         [](VantorView& view, const QString&) {
             view.navigator().set_browse_view_mode(static_cast<int>(ViewMode::Contact));
         }},
        {"Tracks", [](VantorView& view, const QString&) { view.navigator().open_sidebar_entry(1); }},
        {"Artists", [](VantorView& view, const QString&) { view.navigator().open_sidebar_entry(2); }},
        {"Labels", [](VantorView& view, const QString&) { view.navigator().open_sidebar_entry(3); }},
        {"AlbumPage", [](VantorView& view, const QString& album) { view.navigator().open_album(album); }},
        {"Search", [](VantorView& view, const QString&) { view.navigator().search_for("a"); }},
        {"Settings", [](VantorView& view, const QString&) { view.navigator().toggle_settings(); }},
        {"Listening", [](VantorView& view, const QString&) { view.navigator().toggle_listening(); }},
        {"Queue", [](VantorView& view, const QString&) { view.navigator().toggle_queue(); }},
        {"ConnectDialog", [](VantorView& view, const QString&) { view.navigator().open_server_setup(); }},
        {"NewPlaylist", [](VantorView& view, const QString&) { view.playlist_dialog().open_new_playlist(); }},
        {"KeepOffline",
         [](VantorView& view, const QString& album) { view.offline().keep_album(album, "x"); }},
        {"RemoveAll", [](VantorView& view, const QString&) { view.offline().ask_remove_all(); }},
        {"TagEditor",
         [](VantorView& view, const QString& album) { view.tag_editor().open_for_album(album, "x"); }},
        {"AudioPanel", [](VantorView& view, const QString&) { view.playback_clock().toggle_signal_panel(); }},
        {"Equaliser", [](VantorView& view, const QString&) { view.navigator().open_equalizer(); }},
        {"Palette", [](VantorView& view, const QString&) { view.navigator().toggle_palette(); }},
        {"KeyReference", [](VantorView& view, const QString&) { view.navigator().toggle_shortcuts(); }},
    };
    return all;
}

/// Whether the item stands in what every page shows, the sidebar and the bars, which the walk
/// uses on the albums' page only; a panel that one of them opens over the page is a scene of its own.
bool in_chrome(const QQuickItem* item) {
    for (; item != nullptr; item = item->parentItem()) {
        if (item->property("keeps_tab").toBool()) return false;
        const QString kind = QString::fromLatin1(item->metaObject()->className());
        if (item->objectName() == "sidebar" || item->objectName() == "status-bar" ||
            kind.startsWith("NowPlayingBar"))
            return true;
    }
    return false;
}

/// The item, or the first item inside it, that Tab stops at: the stop that an item is named for.
QQuickItem* tab_stop_in(QQuickItem* item) {
    if (item == nullptr || item->activeFocusOnTab()) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* stop = tab_stop_in(child)) return stop;
    }
    return nullptr;
}

/// Whether the control shows that a press leaves things as they are: the choice already made, or
/// a step to the bound the value is at.
bool already_chosen(const QQuickItem* item) {
    for (int i = 0; item != nullptr && i < 3; item = item->parentItem(), ++i) {
        if (item->property("selected").toBool() || item->property("spent").toBool()) return true;
    }
    return false;
}

class EveryScene : public Walk, public testing::WithParamInterface<std::size_t> {};

// Each scene, a page, dialog or overlay, by the keys alone: Tab reaches every control that shows,
// and each is then used from the same start by the Tab presses that reached it and Return, or an
// arrow for a slider, which must change what the window shows; a control that does nothing fails,
// unless it is the choice already made. Every use is listed with its key path.
TEST_P(EveryScene, TabReachesAndUsesEveryControl) {
    const Scene& scene = scenes().at(GetParam());
    const QString album = QString::fromStdString(library().library.albums.at(0).id);
    const auto open = [&] {
        calm();
        go([&] { scene.open(*view, album); });
    };
    // The second track, so that Previous goes back a track.
    view->playback().play_album(library().library.albums.at(0).id, 1, false);
    view->playback().toggle_play_pause();
    open();
    Stops reaching;
    QStringList all = unreached(scene.name, reaching);
    // The mark of the keys on the stop the round began at, in a dark and a light scheme.
    window->key(Qt::Key_Tab);
    for (const ColorScheme scheme : {ColorScheme::PlainDark, ColorScheme::PlainLight}) {
        ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
        window->settle();
        window->save_screenshot(
            fmt::format("walk-{}-{}", scene.name, scheme == ColorScheme::PlainDark ? "dark" : "light"));
    }
    ui::Theme::instance().apply(ColorScheme::PlainDark, std::nullopt, std::nullopt);
    for (QString& one : all) one.prepend("not reached: ");

    // In the order of Tab; those that did nothing once more after the others, as a value at its
    // bound does until another control moves it.
    std::vector<std::tuple<int, QString, QPointer<QQuickItem>>> stops;
    for (const auto& [stop, presses] : reaching) {
        if (stop == nullptr) continue;
        if (GetParam() == 0 || !in_chrome(stop)) stops.emplace_back(presses, name_of(stop), stop);
    }
    std::ranges::sort(stops, {}, [](const auto& stop) { return std::get<0>(stop); });
    std::set<QString> used;
    std::set<QString> dead;
    // The scene is opened again only after a press that left it.
    QString shown;
    for (int round = 0; round < 2; ++round) {
        for (const auto& [presses, name, pointer] : stops) {
            if (used.contains(name)) continue;
            if (state() != shown) {
                open();
                shown = state();
            }
            QQuickItem* stop = pointer.data();
            if (stop == nullptr || !stop->isVisible()) {
                stop = tab_stop_in(window->window().contentItem()->findChild<QQuickItem*>(name));
                if (stop == nullptr || !stop->isVisible()) {
                    open();
                    for (int i = 0; i < presses; ++i) window->key(Qt::Key_Tab);
                    stop = focused();
                }
            }
            if (stop == nullptr) continue;
            // Return, and for a slider the arrows.
            std::vector<int> keys{Qt::Key_Return};
            if (stop->property("takes_side_arrows").toBool() && !stop->inherits("QQuickItemView") &&
                !stop->property("list_header").toBool())
                keys.insert(keys.end(), {Qt::Key_Right, Qt::Key_Up, Qt::Key_Left, Qt::Key_Down});
            // A closed dialog is unmade: one that a sign-in under way closes takes its controls along.
            const QPointer<QQuickItem> held = stop;
            for (const int key : keys) {
                if (held == nullptr) break;
                held->forceActiveFocus(Qt::TabFocusReason);
                window->settle();
                if (held == nullptr) break;
                const bool chosen = already_chosen(held);
                if (!answers(key) && !chosen) continue;
                used.insert(name);
                qInfo().noquote() << scene.name << name << "used by"
                                  << QString("Tab×%1, %2%3")
                                         .arg(presses)
                                         .arg(QKeySequence(key).toString(),
                                              chosen ? " (leaves it as it is)" : "");
                break;
            }
            if (used.contains(name))
                dead.erase(name);
            else
                dead.insert(name);
        }
    }
    for (const QString& name : dead) all << QString("does nothing: %1").arg(name);
    EXPECT_TRUE(all.isEmpty()) << all.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Walk, EveryScene, testing::Range<std::size_t>(0, scenes().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::string(scenes().at(info.param).name);
                         });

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
             view->tag_editor().open_for_track(qt(library().tracks.tracks.at(0).id), "x", {});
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

// The arrows, Home, End and a first letter step through the entries of a menu that show, and the
// highlight is never out of sight.
TEST_F(Walk, TheKeysOfAMenuPassOverItsHiddenEntries) {
    go([&] { view->navigator().open_sidebar_entry(1); });
    for (int i = 0; i < 300 && list_holding(focused()) == nullptr; ++i) window->key(Qt::Key_Tab);
    ASSERT_NE(list_holding(focused()), nullptr);
    window->key(Qt::Key_Menu);
    window->settle();
    const QString lit = focused()->property("label").toString();
    QStringList lost;
    for (int i = 0; i < 20; ++i) {
        window->key(Qt::Key_Down);
        window->settle();
        QQuickItem* item = focused();
        if (item == nullptr || !item->isVisible() || item->height() <= 0) lost << QString::number(i);
    }
    EXPECT_TRUE(lost.isEmpty()) << "no entry shows after Down " << lost.join(", ").toStdString();

    // Home and End go to the ends, and a letter to the next entry that starts with it, over the
    // hidden entries too.
    const auto press = [&](int key) {
        window->key(key);
        window->settle();
        return focused()->property("label").toString();
    };
    QStringList shown = {press(Qt::Key_Home)};
    for (QString next = press(Qt::Key_Down); next != shown.back(); next = press(Qt::Key_Down)) shown << next;
    ASSERT_GT(shown.size(), 3);
    EXPECT_EQ(lit, shown.front()) << "opened by the keys, the menu lights its first entry";
    EXPECT_EQ(press(Qt::Key_End), shown.back());
    EXPECT_EQ(press(Qt::Key_Home), shown.front());
    EXPECT_EQ(press(Qt::Key_Up), shown.front());
    const QChar letter = shown.at(2).front();
    const auto expected = std::find_if(shown.begin() + 1, shown.end(),
                                       [&](const QString& one) { return one.front() == letter; });
    EXPECT_EQ(press(letter.toUpper().unicode()), *expected);
    EXPECT_EQ(press(Qt::Key_Down), *(expected + 1 == shown.end() ? expected : expected + 1))
        << "the arrows go on from the entry the letter reached";
    window->key(Qt::Key_Escape);
}

// In every list with rows that have a menu, the menu key and Shift+F10 open the menu of the row
// with the keys, as a right click on it does, and Escape gives the keys back to the list.
TEST_F(Walk, TheMenuKeyOpensTheMenuOfTheRowWithTheKeysInEveryList) {
    struct List {
        const char* name;
        std::function<void()> open;
    };
    const std::vector<List> lists = {
        {"browse-grid", [&] { view->navigator().open_sidebar_entry(0); }},
        {"shelves", [&] { view->navigator().open_sidebar_entry(3); }},
        {"queue-list",
         [&] {
             view->navigator().open_sidebar_entry(0);
             view->navigator().toggle_queue();
         }},
        {"saved-search-0",
         [&] {
             view->saved_searches().save_search("label:stone");
             view->navigator().open_sidebar_entry(0);
         }},
        {"table",
         [&] {
             view->navigator().open_sidebar_entry(0);
             view->navigator().set_browse_view_mode(static_cast<int>(ViewMode::Table));
         }},
        {"split-index",
         [&] {
             view->navigator().open_sidebar_entry(0);
             view->navigator().set_browse_view_mode(static_cast<int>(ViewMode::Split));
         }},
        {"tracks", [&] { view->navigator().open_sidebar_entry(1); }},
        {"playlists-list",
         [&] {
             // The library has none of its own.
             if (view->playlists().summaries().empty()) {
                 const auto& tracks = library().tracks.tracks;
                 view->playlists().create_playlist("First", {std::string(tracks.at(0).id)});
                 ASSERT_TRUE(
                     QTest::qWaitFor([&] { return view->playlists().summaries().size() == 1; }, 15000));
             }
             view->navigator().open_section(static_cast<int>(SectionKind::Playlists));
         }},
    };
    // The stop itself, or the list that holds the row with the keys.
    const auto at = [&](const char* name) {
        QQuickItem* list = list_holding(focused());
        return name_of(focused()) == name || (list != nullptr && name_of(list) == name);
    };
    view->playback().play_album(library().library.albums.at(0).id, 0, false);
    view->playback().toggle_play_pause();
    for (const List& list : lists) {
        SCOPED_TRACE(list.name);
        calm();
        go(list.open);
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}}) {
            for (int i = 0; i < 300 && !at(list.name); ++i) window->key(Qt::Key_Tab);
            ASSERT_TRUE(at(list.name)) << name_of(focused()).toStdString();
            window->key(key, modifiers);
            window->settle();
            EXPECT_TRUE(in_popup(focused())) << name_of(focused()).toStdString();
            window->key(Qt::Key_Escape);
            window->settle();
            EXPECT_TRUE(at(list.name)) << name_of(focused()).toStdString();
        }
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
