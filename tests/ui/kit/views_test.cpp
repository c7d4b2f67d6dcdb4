/*
 * Builds small QML scenes from inline source in a QmlView, acts on them with pointer, keys or
 * property changes, and reads back item properties, the clipboard or screenshot pixels. Items are
 * looked up by objectName, including names the components derive from their own, such as
 * search-clear or tile-art-0. Changes that travel through the event loop are followed by settle()
 * before they are read. The theme is one instance shared by the views, so a test that changes it
 * has to leave it as later tests expect.
 */
#include "support/ui/qml_view.hpp"
#include "ui/theme/theme.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTest>

#include <gmock/gmock.h>

// The kit's components in a real window, driven by real pointer events.

namespace vantor::test {
namespace {

using ui::Theme;

/// A name made to trip up markup, string formatting and mnemonics alike.
QString hostile_name(quint16 port) {
    // arg() fills only the lowest numbered marker, so %1 becomes the port and %2 stays in the name
    // as text. A component that ran the name through another arg() would replace that %2 and
    // change what the test reads back.
    return QStringLiteral("<b>x</b><img src=\"http://127.0.0.1:%1/x\"> R&B %2").arg(port);
}

// Colour of the screenshot at a point given in the item's own coordinates. The name must belong to
// an item that exists in the view.
QRgb pixel_at(QmlView& view, const QString& name, QPointF local) {
    QQuickItem* item = view.find(name);
    const QImage shot = view.screenshot();
    // The screenshot is indexed in device pixels while the scene is in logical ones, hence the
    // ratio. At a ratio of 2, scene point (10, 5) is read at (20, 10).
    const QPointF at = item->mapToScene(local) * view.window().devicePixelRatio();
    // The cast cuts the fraction off, so at a ratio of 1 a scene coordinate of 0.5 reads pixel 0
    // and 2.5 reads pixel 2.
    return shot.pixel(static_cast<int>(at.x()), static_cast<int>(at.y()));
}

TEST(KitViews, ShowAHostileNameAsTypedAndFetchNothing) {
    ensure_gui_application();
    QTcpServer server;
    // No port is given, so the system picks a free one. The name is built only afterwards, because
    // it has to carry that port for a fetched image to reach this server.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    // The lambda counts by reference into a local and runs from the event loop, so the count means
    // something only after events have been processed.
    QObject::connect(&server, &QTcpServer::newConnection, [&] { ++connections; });
    const QString name = hostile_name(server.serverPort());

    QmlView view(R"(
        import QtQuick
        import Vantor
        Column {
            required property string name
            Label { objectName: "label"; text: parent.name }
            TextButton { objectName: "button"; label: parent.name }
            PlayButton { objectName: "play"; label: parent.name }
            LinkText { objectName: "link"; text: parent.name }
            SidebarEntry { objectName: "entry"; label: parent.name; width: 300 }
            ArtistCredits { objectName: "credits"; names: [parent.name]; width: 300 }
        }
    )",
                 {{"name", name}});
    // These two expose the text element's own properties, so the format can be checked directly.
    // Plain text is what keeps the tags from being parsed.
    for (const char* item : {"label", "link"}) {
        EXPECT_EQ(view.find(item)->property("text").toString(), name) << item;
        EXPECT_EQ(view.find(item)->property("textFormat").toInt(), Qt::PlainText) << item;
    }
    // These take the name as a label. The check shows that the property keeps it unchanged; how it
    // is drawn is covered by the screenshot and the connection count.
    for (const char* item : {"button", "play", "entry"}) {
        EXPECT_EQ(view.find(item)->property("label").toString(), name) << item;
    }
    // The literal text lays out wider than what markup would leave of it.
    EXPECT_GT(view.find("label")->property("implicitWidth").toDouble(), 200.0);
    view.save_screenshot("kit-hostile-name");
    // Gives an image request time to arrive at the server; without it the count could be 0 merely
    // because nothing had run yet.
    view.settle();
    EXPECT_EQ(connections, 0);
}

// The link lies over a MouseArea that fills the row, so a press the link let through would show up
// in row_clicks. Separate counters tell a click taken by the link from one taken by both.
TEST(KitViews, ALinkInARowTakesTheClickAndARightClickCopiesIt) {
    QmlView view(R"(
        import QtQuick
        import Vantor
        Rectangle {
            property int row_clicks: 0
            property int link_clicks: 0
            width: 120; height: 30
            color: "transparent"
            MouseArea { anchors.fill: parent; onClicked: parent.row_clicks++ }
            LinkText {
                objectName: "link"; width: 60
                text: "A very long album title that will not fit"
                onActivated: parent.link_clicks++
            }
        }
    )");
    // The link is 60 wide, so its text is elided. That matters for the copy below, which has to
    // yield the full title and not the shortened one on screen.
    EXPECT_EQ(view.find("link")->property("truncated").toBool(), true);
    view.click("link");
    EXPECT_EQ(view.root().property("link_clicks").toInt(), 1);
    EXPECT_EQ(view.root().property("row_clicks").toInt(), 0);

    view.click("link", Qt::RightButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "A very long album title that will not fit");
    // Still 1 from the left click: the right button copies without activating the link.
    EXPECT_EQ(view.root().property("link_clicks").toInt(), 1);
}

TEST(KitViews, OnlyAPlainTextButtonLightsUpOnHover) {
    QmlView view(R"(
        import QtQuick
        import Vantor
        Row {
            spacing: 20
            TextButton { objectName: "plain"; label: "Shuffle" }
            TextButton { objectName: "chip"; label: "Albums"; emphasised: true }
            TextButton { objectName: "empty"; label: "" }
        }
    )");
    const Theme& theme = Theme::instance();
    EXPECT_EQ(view.find("empty")->height(), 26);
    // With no label only the padding is left, 0.625 rem on each side. With a rem of 13.5 px that
    // makes 2 * 0.625 * 13.5 = 16.875 px, hence the comparison as doubles.
    EXPECT_DOUBLE_EQ(view.find("empty")->width(), 2 * 0.625 * Theme::rem_size_px);

    // Point (2, 2) lies in the padding beside the label, so it reads the button's fill and not a
    // glyph. Unhovered, the plain button shows the page background through it.
    EXPECT_EQ(pixel_at(view, "plain", {2, 2}), theme.background().rgb());
    view.hover("plain");
    EXPECT_EQ(pixel_at(view, "plain", {2, 2}), theme.hover().rgb());

    // The emphasised button is filled with the text colour, and the same value after the hover
    // shows that the hover colour does not replace it.
    EXPECT_EQ(pixel_at(view, "chip", {2, 2}), theme.text().rgb());
    view.hover("chip");
    EXPECT_EQ(pixel_at(view, "chip", {2, 2}), theme.text().rgb());
}

TEST(KitViews, AModalKeepsThePointerFromThePageBelow) {
    QmlView view(R"(
        import QtQuick
        import Vantor
        Item {
            width: 600
            height: 400
            property int wheels: 0
            Rectangle {
                objectName: "page"
                anchors.fill: parent
                property bool hovered: hover.hovered
                HoverHandler { id: hover }
                WheelHandler { onWheel: parent.parent.wheels += 1 }
            }
            Modal { objectName: "modal"; card_width: 200; Item { width: 10; height: 10 } }
        }
    )");
    QQuickItem* page = view.find("page");
    // A point 10 px from the left and 20 px above the bottom of the 400 px high page, well away
    // from a 200 px wide card in the middle.
    const QPoint corner = page->mapToScene({10, 380}).toPoint();
    QTest::mouseMove(&view.window(), corner);
    view.settle();
    EXPECT_FALSE(page->property("hovered").toBool()) << "a tile under the backdrop shows no hover";
    // One wheel notch down, 120 being Qt's unit for a notch. The event carries both the window and
    // the global position, and the window uses the first to find the items under the pointer.
    QWheelEvent wheel(corner, view.window().mapToGlobal(corner), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent straight to the window, so it is handled before the call returns. The page's
    // WheelHandler would add 1 to the root's wheels if the modal let the event through.
    QGuiApplication::sendEvent(&view.window(), &wheel);
    view.settle();
    EXPECT_EQ(view.root().property("wheels").toInt(), 0) << "nor does the page scroll";
}

TEST(KitViews, MarkTheChosenOptionAndSidebarRowInTheAccent) {
    QmlView view(R"(
        import QtQuick
        import Vantor
        Column {
            width: 200
            Row {
                Repeater {
                    model: ["Off", "Album", "Track"]
                    OptionButton {
                        required property int index
                        required property string modelData
                        objectName: "set-rg-" + index
                        label: modelData
                        selected: index === 1
                    }
                }
            }
            SidebarEntry { objectName: "pin-0"; label: "Chosen"; selected: true; width: 200 }
            SidebarEntry { objectName: "pin-1"; label: "Other"; width: 200 }
        }
    )");
    const QColor accent = Theme::instance().accent();
    QQuickItem* chosen = view.find("set-rg-1");
    // Half a pixel above the bottom edge reads the last row of the button, where the chosen option
    // has its accent line. Half the width puts the point in the middle of that line.
    EXPECT_EQ(pixel_at(view, "set-rg-1", {chosen->width() / 2, chosen->height() - 0.5}), accent.rgb());
    QQuickItem* other = view.find("set-rg-0");
    EXPECT_NE(pixel_at(view, "set-rg-0", {other->width() / 2, other->height() - 0.5}), accent.rgb());

    // The sidebar mark is a strip down the left edge. These two points find it near the top and at
    // 28.5 px down, so it is not just a short tick in the middle.
    EXPECT_EQ(pixel_at(view, "pin-0", {0.5, 0.5}), accent.rgb());
    EXPECT_EQ(pixel_at(view, "pin-0", {0.5, 28.5}), accent.rgb());
    // At 2.5 px in, the accent has ended, so the strip is at most about two pixels wide and the
    // row itself is not filled with it.
    EXPECT_NE(pixel_at(view, "pin-0", {2.5, 14}), accent.rgb());
    EXPECT_NE(pixel_at(view, "pin-1", {0.5, 14}), accent.rgb());
}

}  // namespace
}  // namespace vantor::test

namespace vantor::test {
namespace {

// The label is created once and kept through both schemes, so new colours can only reach it
// through its binding to the theme.
TEST(KitViews, FollowTheThemeAsItChanges) {
    QmlView view(R"(
        import QtQuick
        import Vantor
        Label { objectName: "label"; text: "Nord"; size: Theme.rem(0.75) }
    )");
    Theme& theme = Theme::instance();
    theme.apply(ui::ColorScheme::Nord, std::nullopt, std::nullopt);
    view.settle();
    // QColor built from a plain RGB number ignores the alpha bits and is opaque, so 0xECEFF4
    // compares equal to an opaque theme colour.
    EXPECT_EQ(view.find("label")->property("color").value<QColor>(), QColor(0xECEFF4));
    theme.apply(ui::ColorScheme::PlainLight, std::nullopt, std::nullopt);
    view.settle();
    EXPECT_EQ(view.find("label")->property("color").value<QColor>(), QColor(0x0E0E0E));
    // 0.75 rem is 10.125 px, drawn at 10.
    EXPECT_EQ(view.find("label")->property("font").value<QFont>().pixelSize(), 10);
    // The next test in this process would otherwise start in the light scheme. The checks above
    // are EXPECTs, which do not leave the test on failure, so this line still runs.
    theme.apply(ui::ColorScheme::PlainDark, std::nullopt, std::nullopt);
}

}  // namespace
}  // namespace vantor::test

namespace vantor::test {
namespace {

TEST(KitViews, FadeAPanelInOnTheSpring) {
    QmlView view(R"(
        import QtQuick
        import Vantor
        Rectangle {
            id: panel
            objectName: "panel"
            width: 100; height: 100
            FadeIn { panel: panel; from_opacity: 0.35 }
        }
    )");
    // Read without a wait, but creating the view may already have advanced the animation. The test
    // therefore accepts a range from the starting 0.35 up to, but not including, 1.
    const double early = view.find("panel")->opacity();
    EXPECT_GE(early, 0.35);
    EXPECT_LT(early, 1.0);
    QTest::qWait(400);
    view.settle();
    // An exact comparison: the spring has to finish on 1.0 and not stop just short of it, which
    // would leave the panel slightly see-through.
    EXPECT_EQ(view.find("panel")->opacity(), 1.0);
}

TEST(KitViews, HighlightOnlyTheDropTargetsOfTheDraggedKind) {
    QmlView view(R"(
        import QtQuick
        import Vantor
        Item {
            width: 300; height: 200
            Rectangle {
                objectName: "queue-row"; y: 0; width: 300; height: 40; color: "transparent"
                DropHighlight { objectName: "queue-line"; kind: "queue-row" }
            }
            Rectangle {
                objectName: "track-row"; y: 50; width: 300; height: 40; color: "transparent"
                DropHighlight { objectName: "track-line"; kind: "playlist-row" }
            }
            Rectangle {
                objectName: "ghost"; width: 10; height: 10; x: 250; y: 150
                Drag.active: true
                Drag.keys: ["queue-row"]
            }
        }
    )");
    QQuickItem* ghost = view.find("ghost");
    // The ghost starts at (250, 150), below both rows. With Drag.active set, moving the item is
    // enough to produce drag events, so no pointer is needed here. At y 10 it is inside the queue
    // row, which spans 0 to 40.
    ghost->setPosition({20, 10});
    view.settle();
    EXPECT_TRUE(view.find("queue-line")->property("containsDrag").toBool());
    // At y 60 it is inside the track row, which spans 50 to 90. That row's highlight accepts
    // playlist-row while the ghost offers queue-row, so it must stay dark although the ghost is
    // over it.
    ghost->setPosition({20, 60});
    view.settle();
    EXPECT_FALSE(view.find("queue-line")->property("containsDrag").toBool());
    EXPECT_FALSE(view.find("track-line")->property("containsDrag").toBool());
}

}  // namespace
}  // namespace vantor::test

namespace vantor::test {
namespace {

// Each credit names its cells after itself, with -0, -1 and so on for the names and -more for the
// count. The credits differ in width and wrapping so that one scene covers names left out, a first
// name cut, a full fit and wrapped lines.
TEST(KitViews, OneLineCreditShowsTheNamesThatFitWholeAndCountsTheRest) {
    QmlView view(R"(
        import QtQuick
        import Vantor
        Column {
            property int picked: -1
            ArtistCredits {
                objectName: "tr-art"; width: 110
                names: ["Alexandra Longname", "Bartholomew Longname", "Cornelius Longname"]
                onActivated: index => parent.picked = index
            }
            ArtistCredits {
                objectName: "tile-art"; width: 170
                names: ["Kit Ramsey", "Sally Moon", "Astra Vale", "Orin Gray"]
                onActivated: index => parent.picked = index
            }
            ArtistCredits {
                objectName: "sp-hero-art"; width: 110; wrap: true
                names: ["Alexandra Longname", "Bartholomew Longname"]
            }
            ArtistCredits {
                objectName: "np-artist"; width: 190
                names: ["Ab", "Bartholomew Longname"]
            }
            ArtistCredits {
                objectName: "fits"; width: 400
                names: ["Kit Ramsey", "Sally Moon", "Astra Vale", "Orin Gray"]
            }
        }
    )");
    // Right edge of an item in scene coordinates. The credits start at the left of the scene, so
    // the result can be compared with a credit's own width.
    const auto right_of = [&](const char* name) {
        QQuickItem* item = view.find(name);
        return item->mapToScene(QPointF(item->width(), 0)).x();
    };
    const auto shown = [&](const char* name) { return view.find(name)->isVisible(); };

    // Names that fit whole, then how many more, all inside the line.
    EXPECT_TRUE(shown("tile-art-0") && shown("tile-art-1"));
    EXPECT_FALSE(view.find("tile-art-0")->property("truncated").toBool());
    EXPECT_FALSE(view.find("tile-art-1")->property("truncated").toBool());
    EXPECT_FALSE(shown("tile-art-2") || shown("tile-art-3"));
    ASSERT_TRUE(shown("tile-art-more"));
    // Four names less the two shown leave 2. The leading space is part of the text and sets the
    // count apart from the name before it.
    EXPECT_EQ(view.find("tile-art-more")->property("text").toString(), " +2");
    EXPECT_LE(right_of("tile-art-more"), 170 + 0.5);
    // The count must start where the second name ends. Half a pixel of slack absorbs fractional
    // text widths.
    EXPECT_GE(view.find("tile-art-more")->mapToScene({0, 0}).x(), right_of("tile-art-1") - 0.5);
    view.click("tile-art-1");
    // The click reports the index in names, not the text. Since picked starts at -1, a click that
    // went nowhere could not pass as index 0 further down.
    EXPECT_EQ(view.root().property("picked").toInt(), 1);

    // A first name too long for the line with the count after it ends in "…"; no name is cut to
    // a stub beside it.
    QQuickItem* first = view.find("tr-art-0");
    EXPECT_TRUE(first->property("truncated").toBool());
    // Over 60 of the 110 px stay with the name, so it is shortened to make room for the count but
    // remains readable.
    EXPECT_GT(first->width(), 60);
    EXPECT_FALSE(shown("tr-art-1") || shown("tr-art-2"));
    EXPECT_EQ(view.find("tr-art-more")->property("text").toString(), " +2");
    EXPECT_LE(right_of("tr-art-more"), 110 + 1);
    view.click("tr-art-0");
    EXPECT_EQ(view.root().property("picked").toInt(), 0);

    // A line that holds every name cuts none and counts none.
    for (const char* name : {"fits-0", "fits-1", "fits-2", "fits-3"}) {
        EXPECT_TRUE(shown(name)) << name;
        EXPECT_FALSE(view.find(name)->property("truncated").toBool()) << name;
    }
    EXPECT_FALSE(shown("fits-more"));
    // In 190 px both "Ab" and the longer second name fit whole, so a short first name does not
    // cause the second to be counted instead of shown.
    EXPECT_FALSE(shown("np-artist-more"));
    EXPECT_FALSE(view.find("np-artist-1")->property("truncated").toBool());

    // Wrapped, each name takes a line of its own, and one wider than the line is cut to it.
    QQuickItem* second = view.find("sp-hero-art-1");
    EXPECT_LE(second->width(), 110);
    EXPECT_GT(second->mapToScene({0, 0}).y(), view.find("sp-hero-art-0")->mapToScene({0, 0}).y());
    EXPECT_FALSE(shown("sp-hero-art-more"));
}

// A kept cell exists even while there is no name for it. The test moves from no names to one, two
// and none again, and checks that a spare cell is hidden and takes no width.
TEST(KitViews, ACreditWithKeptCellsShowsOnlyItsNamesInTheCellsItKeeps) {
    QmlView view(R"(
        import QtQuick
        import Vantor
        Item {
            width: 300; height: 40
            ArtistCredits { objectName: "credit"; width: 300; kept_cells: 1; names: [] }
        }
    )");
    QQuickItem* credit = view.find("credit");
    QQuickItem* kept = view.find("credit-0");
    // Stops here if the cell is missing, because the lines below use the pointer.
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->isVisible());
    EXPECT_EQ(credit->implicitWidth(), 0);

    credit->setProperty("names", QStringList{"Kit Ramsey"});
    view.settle();
    // Comparing pointers shows that the cell was filled and not destroyed and created anew.
    EXPECT_EQ(view.find("credit-0"), kept);  // the same cell, now with its name
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(kept->property("text").toString(), "Kit Ramsey");
    // No comma after the only name: the credit is as wide as the name.
    EXPECT_NEAR(credit->implicitWidth(), kept->width(), 0.5);

    credit->setProperty("names", QStringList{"Kit Ramsey", "Sally Moon"});
    view.settle();
    // The second name goes beyond the one kept cell, so a further cell has to appear for it.
    EXPECT_EQ(view.find("credit-1")->property("text").toString(), "Sally Moon");
    EXPECT_TRUE(view.find("credit-1")->isVisible());

    credit->setProperty("names", QStringList{});
    view.settle();
    // The first cell can still be found with no names left, which is what keeping it means; it is
    // merely hidden.
    EXPECT_FALSE(view.find("credit-0")->isVisible());
    EXPECT_EQ(credit->implicitWidth(), 0);
}

}  // namespace
}  // namespace vantor::test

namespace vantor::test {
namespace {

TEST(KitViews, ClearAndRevealWhatAFieldHolds) {
    QmlView view(R"(
        import QtQuick
        import Vantor
        Column {
            spacing: 8
            InputField { objectName: "search"; placeholder: "Search library or run a command…"; focus: true }
            InputField { objectName: "password"; password: true }
        }
    )");
    QQuickItem* search = view.find("search");
    search->forceActiveFocus();
    view.type_text("R&B <b>");
    EXPECT_EQ(search->property("text").toString(), "R&B <b>");
    view.click("search-clear");
    EXPECT_EQ(search->property("text").toString(), "");
    // Clicking the clear button must not take the focus from the field, so that typing can go on
    // at once.
    EXPECT_TRUE(search->hasActiveFocus());
    EXPECT_FALSE(view.find("search-clear")->isVisible());

    QQuickItem* password = view.find("password");
    password->forceActiveFocus();
    view.type_text("hunter2");
    EXPECT_EQ(password->property("echoMode").toInt(), 2);  // TextInput.Password
    // The text property would hold the real input either way; displayText is what is drawn, so the
    // masking is checked there.
    EXPECT_NE(password->property("displayText").toString(), "hunter2");
    view.click("password-reveal");
    EXPECT_EQ(password->property("displayText").toString(), "hunter2");
    // The same button hides the text again, so it is a toggle and not a one-way reveal.
    view.click("password-reveal");
    EXPECT_NE(password->property("displayText").toString(), "hunter2");
}

// Here the drag comes from real mouse events through a DragHandler, whose active state switches
// Drag.active on the ghost. Rows of 30 px make row 1 span y 30 to 60, and the source lies below
// them from y 90.
TEST(KitViews, MoveADragGhostAcrossRowsAndShowWhereItWouldLand) {
    QmlView view(R"(
        import QtQuick
        import Vantor
        Column {
            width: 300
            Repeater {
                model: 3
                Rectangle {
                    required property int index
                    objectName: "q-row-" + index
                    width: 300; height: 30; color: "transparent"
                    DropHighlight { objectName: "q-line-" + parent.index; kind: "queue-row" }
                }
            }
            Item {
                objectName: "source"; width: 300; height: 30
                DragGhost { id: ghost; label: "Roygbiv"; Drag.active: handler.active; Drag.keys: ["queue-row"]
                            Drag.hotSpot.x: 10; Drag.hotSpot.y: 10 }
                DragHandler { id: handler; target: ghost }
            }
        }
    )");
    QQuickItem* source = view.find("source");
    const QPointF start = source->mapToScene(QPointF(20, 15));
    QTest::mousePress(&view.window(), Qt::LeftButton, Qt::NoModifier, start.toPoint());
    const QPointF over_second = view.find("q-row-1")->mapToScene(QPointF(20, 15));
    // Twelve small moves instead of one jump, so that the handler sees the pointer pass its drag
    // threshold and then follow. The path runs from y 105 to 45, 5 px a step, and step 12 lands
    // exactly on the target. The short wait lets each move be processed.
    for (int step = 1; step <= 12; ++step) {
        QTest::mouseMove(&view.window(), (start + (over_second - start) * step / 12).toPoint());
        QTest::qWait(5);
    }
    view.settle();
    EXPECT_TRUE(view.find("q-line-1")->property("containsDrag").toBool());
    EXPECT_FALSE(view.find("q-line-0")->property("containsDrag").toBool());
    view.save_screenshot("kit-drag-over-row");
    // Releasing ends the handler's active state and with it the drag, so the highlight has to go
    // out even though the pointer is still over the row.
    QTest::mouseRelease(&view.window(), Qt::LeftButton, Qt::NoModifier, over_second.toPoint());
    view.settle();
    EXPECT_FALSE(view.find("q-line-1")->property("containsDrag").toBool());
}

TEST(KitViews, ADoubleClickOnABarZoomsTheWindowAndBack) {
    QmlView view(R"(
        import QtQuick
        import Vantor
        Item {
            WindowDragArea { objectName: "bar"; width: 300; height: 40 }
        }
    )");
    // The middle of the bar. The same point serves both double clicks, as the bar keeps its fixed
    // size and place when the window grows.
    const QPoint at = view.find("bar")->mapToScene(QPointF(150, 20)).toPoint();
    QTest::mouseDClick(&view.window(), Qt::LeftButton, Qt::NoModifier, at);
    view.settle();
    EXPECT_EQ(view.window().visibility(), QWindow::Maximized);
    QTest::mouseDClick(&view.window(), Qt::LeftButton, Qt::NoModifier, at);
    view.settle();
    EXPECT_NE(view.window().visibility(), QWindow::Maximized);
}

// The mark of the keys covers the control that has them, a few px off its edges where asked, and
// follows its size; a control that never had the keys holds no border at all.
TEST(KitViews, MarkTheControlWithTheKeysAndNoOther) {
    QmlView view(R"(
        import QtQuick
        import Vantor
        Row {
            padding: 10
            spacing: 20
            Item {
                objectName: "control"; width: 60; height: 30
                activeFocusOnTab: true
                FocusFrame { objectName: "frame"; outset: 3 }
            }
            Item {
                objectName: "other"; width: 60; height: 30
                activeFocusOnTab: true
                FocusFrame { objectName: "other-frame" }
            }
            Item {
                objectName: "given"; width: 60; height: 30
                property bool marked: false
                FocusFrame { objectName: "given-frame"; shown: parent.marked; fills: false; width: 20; height: 10 }
            }
        }
    )");
    QQuickItem* control = view.find("control");
    QQuickItem* frame = view.find("frame");
    EXPECT_FALSE(frame->isVisible());
    // Not just hidden: the border has not been created yet. It is made when the mark first shows,
    // so controls that never get the keys cost no extra item.
    EXPECT_TRUE(frame->childItems().isEmpty());

    control->forceActiveFocus(Qt::TabFocusReason);
    view.settle();
    ASSERT_TRUE(frame->isVisible());
    // An outset of 3 moves the frame to (-3, -3) and adds 6 to each side of the 60 by 30 control,
    // giving 66 by 36.
    EXPECT_EQ(QRectF(frame->position(), frame->size()), QRectF(-3, -3, 66, 36));
    const QColor accent = Theme::instance().property("accent").value<QColor>();
    // Frame point (1, 18) is on the left border at half of its 36 px height. The row's padding of
    // 10 keeps this outer part inside the window.
    EXPECT_EQ(QColor(pixel_at(view, "frame", QPointF(1, 18))), accent);
    control->setWidth(80);
    // 80 + 2 * 3 = 86. No settle() comes between, so the width must follow through a binding and
    // not on a later frame.
    EXPECT_EQ(frame->width(), 86);

    view.find("other")->forceActiveFocus(Qt::TabFocusReason);
    view.settle();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(view.find("other-frame")->isVisible());

    // A mark told when to show keeps to that, and to the place it was given.
    QQuickItem* given = view.find("given-frame");
    view.find("given")->forceActiveFocus(Qt::TabFocusReason);
    // The control has the keys, yet its frame stays hidden, because an explicit shown takes the
    // place of following the focus.
    EXPECT_FALSE(given->isVisible());
    EXPECT_TRUE(given->childItems().isEmpty());
    view.find("given")->setProperty("marked", true);
    EXPECT_TRUE(given->isVisible());
    // With fills off, the frame keeps its own 20 by 10 at the origin and is not stretched over the
    // 60 by 30 parent.
    EXPECT_EQ(QRectF(given->position(), given->size()), QRectF(0, 0, 20, 10));
    // The scene must also have run without QML warnings, such as a binding that reads a border not
    // yet created.
    EXPECT_EQ(view.take_warnings(), QStringList());
}

}  // namespace
}  // namespace vantor::test
