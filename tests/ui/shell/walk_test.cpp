// Every control that the pointer can use, on every page and in every dialog, menu and overlay, is
// reached by the keys alone. The controls are found in the window itself, as whatever shows the
// pointing hand, so that a new one that Tab misses fails here without anyone listing it.

#include "library/browse_state.hpp"
#include "support/ui/root_view.hpp"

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
        for (const QString& one : missed) all << QString("%1: %2").arg(scene.name, one);
    }
    EXPECT_TRUE(all.isEmpty()) << all.join("\n").toStdString();
}

}  // namespace
}  // namespace vantor::test
