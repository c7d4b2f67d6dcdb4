/*
 * Renders the kit's QML and inspects the result through screenshots, frame counts and item
 * properties. The first test starts this same binary again for each scale with only the disabled
 * probe selected, and judges it by its exit status. The probe applies each scheme to the shared
 * Theme, loads the gallery scene and looks for the expected colours where the named items lie. The
 * remaining tests run in the calling process: one counts frames of an idle window, the other shows
 * a name full of markup while a local server counts connections.
 */
#include "support/ui/qml_view.hpp"
#include "ui/kit/art_lru.hpp"
#include "ui/kit/icons.hpp"
#include "ui/theme/theme.hpp"

#include <QTcpServer>
#include <QTest>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <cstdlib>

// Every component, icon and scheme drawn at scale 1 and 2, saved as PNGs for a person to look at,
// and checked for what a machine can see. Each scale runs in a process of its own, since Qt reads
// the scale once at start.

namespace vantor::test {
namespace {

using ui::Theme;

// The tests find items here by objectName, so renaming one breaks them. The icon grid's model must
// reach ui::icon_count, since the probe looks up an "icon-N" for each index below it, and the
// probe repeats the grid's rule of accent for odd and text colour for even icons.
constexpr const char* gallery = R"(
    import QtQuick
    import Vantor
    Rectangle {
        color: Theme.background
        width: 900; height: 620
        Column {
            x: 16; y: 16; spacing: 12
            Row {
                spacing: 8
                PageTitle { text: "Selected Ambient Works" }
                SectionLabel { text: "TOP TRACKS"; anchors.bottom: parent.bottom }
            }
            Row {
                spacing: 8
                TextButton { label: "Shuffle" }
                TextButton { label: "Albums"; emphasised: true }
                PlayButton { label: "Play" }
                OptionButton { label: "Off" }
                OptionButton { label: "Album"; selected: true }
                KeyCap { label: "ESC"; anchors.verticalCenter: parent.verticalCenter }
                KeyCap { label: "Ctrl+,"; anchors.verticalCenter: parent.verticalCenter }
            }
            Row {
                spacing: 0
                LinkText { text: "Warp Records" }
                DotSeparator {}
                Label { text: "FLAC · 24/96k"; mono: true; size: 12; color: Theme.muted }
                DotSeparator {}
                ArtistCredits { names: ["Ana Sol", "Bo Kem", "Cy Lune"]; width: 200 }
            }
            Row {
                spacing: 12
                Column {
                    width: 200
                    SidebarEntry { label: "Recently added"; selected: true; width: 200 }
                    SidebarEntry { label: "Labels"; width: 200 }
                }
                InputField { objectName: "search"; placeholder: "Search library or run a command…" }
                InputField { objectName: "password"; password: true; text: "secret" }
                DragGhost { label: "Roygbiv"; detail: "+2"; anchors.verticalCenter: parent.verticalCenter }
            }
            Grid {
                objectName: "icons"
                columns: 18; spacing: 10
                Repeater {
                    model: 35
                    IconImage {
                        required property int index
                        objectName: "icon-" + index
                        icon: index
                        size: 24
                        color: index % 2 ? Theme.accent : Theme.text
                    }
                }
            }
            Row {
                spacing: 10
                Repeater {
                    model: [11.5, 14, 22, 28]
                    IconImage { required property real modelData; icon: Icon.Star; size: modelData; color: Theme.second_accent }
                }
                Repeater {
                    model: [11.5, 14, 22, 28]
                    IconImage { required property real modelData; icon: Icon.StarFilled; size: modelData; color: Theme.accent }
                }
            }
            Row {
            spacing: 16
            Image {
                objectName: "app-icon"
                source: "qrc:/qt/qml/Vantor/assets/vantor.svg"
                sourceSize: Qt.size(128, 128)
            }
            Rectangle {
                width: 420; height: 150
                color: Theme.surface
                Modal { objectName: "modal"; card_width: 300; card_top: 20
                    SectionLabel { text: "10-BAND GRAPHIC EQUALIZER" }
                    Label { text: "Equalizer"; size: 21; font.weight: Font.Bold; font.family: Theme.display_family }
                }
            }
            }
        }
    }
)";

/// How many pixels inside `rect` (scene coordinates) have `colour`, give or take antialiasing.
int pixels_of(const QImage& shot, QRectF rect, QColor colour, qreal scale) {
    int count = 0;
    // Scene units become image pixels by the scale, and toAlignedRect grows outwards to whole
    // pixels, so partly covered edges are searched too.
    const QRect area = QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect();
    // QRect's bottom() and right() name the last pixel inside, hence <=.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor seen = shot.pixelColor(x, y);
            // Each channel may be off by up to 47: a wanted red of 200 accepts 153 to 247.
            if (std::abs(seen.red() - colour.red()) < 48 && std::abs(seen.green() - colour.green()) < 48 &&
                std::abs(seen.blue() - colour.blue()) < 48) {
                ++count;
            }
        }
    }
    return count;
}

TEST(Gallery, DrawsEverySchemeAndIconAtScaleOneAndTwo) {
    for (const int scale : {1, 2}) {
        // The link is resolved here because inside the command /proc/self/exe would name the
        // process that reads it, not this test binary. The variable is set for the child alone,
        // and the extra flag is needed for a test whose name starts with DISABLED_.
        const std::string command = fmt::format(
            "QT_SCALE_FACTOR={} '{}' --gtest_also_run_disabled_tests "
            "--gtest_filter=GalleryProbe.DISABLED_Draw >/dev/null 2>&1",
            scale, std::filesystem::read_symlink("/proc/self/exe").native());
        // The child's output is thrown away, so the message carries the command to run again by
        // hand.
        EXPECT_EQ(std::system(command.c_str()), 0) << "at scale " << scale << ": run " << command;
    }
}

// The prefix keeps this out of ordinary runs. It needs QT_SCALE_FACTOR set: without it the
// variable reads as 0, and the check on the pixel ratio fails.
TEST(GalleryProbe, DISABLED_Draw) {
    ensure_gui_application();
    const int scale = qEnvironmentVariableIntValue("QT_SCALE_FACTOR");
    for (unsigned index = 0; index < ui::scheme_count; ++index) {
        const ui::ColorScheme scheme = *ui::scheme_from_index(index);
        // The scheme is applied before the view is made, so the scene is built in its colours.
        Theme::instance().apply(scheme, std::nullopt, std::nullopt);
        QmlView view(gallery, {}, {900, 620});
        const qreal dpr = view.window().devicePixelRatio();
        EXPECT_EQ(dpr, scale);
        const std::string name = std::string(ui::scheme_info(scheme).serialised);
        // Scheme and scale are both in the name, so the two child processes do not overwrite each
        // other's pictures.
        view.save_screenshot(fmt::format("gallery-{}-x{}", name, scale));

        const QImage shot = view.screenshot();
        for (unsigned icon = 0; icon < ui::icon_count; ++icon) {
            QQuickItem* item = view.find(QStringLiteral("icon-%1").arg(icon));
            const QColor colour = icon % 2 ? Theme::instance().accent() : Theme::instance().text();
            // Icons sit inside nested positioners, so their own rectangle has to be mapped to the
            // scene before it can be found in the shot.
            const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // The threshold grows with the area: more than 6 pixels at scale 1, more than 24 at
            // scale 2. Out of 24 by 24 units that is little, enough to tell a drawn icon from a
            // blank one even with thin strokes.
            EXPECT_GT(pixels_of(shot, rect, colour, dpr), 6 * scale * scale)
                << "icon " << icon << " in " << name << " at scale " << scale;
        }
        // 1 is Image.Ready in QML.
        EXPECT_EQ(view.find("app-icon")->property("status").toInt(), 1) << "the application icon is missing";
        // The modal's shadow is hard black, 4 px to the right and below its card.
        QQuickItem* card = view.find("modal-card");
        // Two units under the middle of the card's lower edge lies within the 4 px shadow.
        const QPointF below = card->mapToScene(QPointF(card->width() / 2, card->height() + 2));
        const QColor shadow = shot.pixelColor((below * dpr).toPoint());
        EXPECT_LT(shadow.lightness(), Theme::instance().surface().lightness()) << name;
    }
}

TEST(Gallery, DrawsNoFramesWhileNothingChanges) {
    QmlView view(gallery, {}, {900, 620});
    // Lets the frames of the window's first showing pass before counting starts.
    QTest::qWait(100);
    int frames = 0;
    QObject::connect(&view.window(), &QQuickWindow::frameSwapped, [&] { ++frames; });
    QTest::qWait(400);
    EXPECT_EQ(frames, 0);

    // A change does draw, and the cover cache counts the frame.
    ui::ArtLru covers;
    // Attached only after the idle stretch, so the zero above is the scene's own.
    covers.attach(view.window());
    view.find("search")->setProperty("text", "Autechre");
    view.settle();
    EXPECT_GT(frames, 0);
    EXPECT_GT(covers.frame(), 0u);
}

TEST(KitMenus, ShowAHostileNameInAMenuAndATooltipAndFetchNothing) {
    ensure_gui_application();
    QTcpServer server;
    // No port is given, so the system picks a free one; the server must listen before the name
    // below can include it.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { ++connections; });
    // Taken as rich text, the name would turn bold and ask the server for an image; the ampersand
    // could be taken for a menu's shortcut mark. Only %1 is filled in, so a literal %2 stays in
    // the name.
    const QString name =
        QStringLiteral("<b>x</b><img src=\"http://127.0.0.1:%1/x\"> R&B %2").arg(server.serverPort());

    // The entry hands its own label to "picked" when triggered, and the tooltip shows the same
    // name from the start, without delay.
    QmlView view(R"(
        import QtQuick
        import Vantor
        Item {
            id: root
            required property string name
            property string picked
            width: 600; height: 400
            PopupMenu {
                id: menu
                objectName: "menu"
                PopupMenuItem { objectName: "item"; label: root.name; hint: "Ctrl+K"; onTriggered: root.picked = label }
                MenuSeparator {}
                PopupMenu {
                    title: "Rate"
                    PopupMenuItem { label: "★★★★★" }
                }
            }
            Rectangle {
                objectName: "anchor"
                x: 300; y: 200; width: 40; height: 20
                Tooltip { objectName: "tip"; label: root.name; visible: true; delay: 0 }
            }
            function open_menu() { menu.popup(20, 20) }
        }
    )",
                 {{"name", name}});
    QMetaObject::invokeMethod(&view.root(), "open_menu");
    view.settle();
    QQuickItem* item = view.find("item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->property("label").toString(), name);
    view.save_screenshot("kit-menu-hostile-name");
    view.click("item");
    // The name has to survive the whole way from property to label to handler, character for
    // character.
    EXPECT_EQ(view.root().property("picked").toString(), name);
    // Checked last, once the menu and the tooltip have had their chance to load something.
    EXPECT_EQ(connections, 0);
}

}  // namespace
}  // namespace vantor::test
