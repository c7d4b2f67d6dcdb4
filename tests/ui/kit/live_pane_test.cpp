#include "ui/kit/live_pane.hpp"

#include "support/ui/qml_view.hpp"

#include <QImage>
#include <QPainter>

#include <gmock/gmock.h>

// The pane that draws a playing track's moving parts in a window of its own: what it draws beside
// what the window draws in its place, and what keeps it from drawing. The tests' window draws with
// the software renderer, so the pane itself never takes over here; the journeys see it do so.

namespace vantor::ui {
namespace {

// A row like the bar's, at a place that falls between pixels, with things that can come over it.
const QByteArray row_qml = R"(
import QtQuick
import QtQuick.Templates as T
import Vantor
Rectangle {
    width: 400; height: 100
    color: "#1b1b1b"
    Item {
        id: clipper
        objectName: "clipper"
        x: 10; y: 20; width: 380; height: 60
        clip: false
        Item {
            x: 10.625; y: 10.25
            width: 320; height: 28
            Rectangle { objectName: "below"; width: 40; height: 20; color: "red"; visible: false }
            Row {
                id: row
                anchors.fill: parent
                spacing: 8
                Label {
                    id: elapsed
                    objectName: "elapsed"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    horizontalAlignment: Text.AlignRight
                    mono: true
                    size: 11
                    color: Theme.muted
                }
                SeekCanvas {
                    objectName: "canvas"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 220; height: 28
                    played: 0.37; duration: 100
                    played_color: Theme.accent
                    rest_color: Theme.alpha(Theme.text, 0.2)
                    hover_line_color: Theme.alpha(Theme.text, 0.7)
                }
                Label {
                    id: total
                    objectName: "total"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 44
                    mono: true
                    size: 11
                    color: Theme.text
                    Item {
                        objectName: "toggle"
                        anchors.fill: parent
                        activeFocusOnTab: true
                    }
                }
            }
            LivePane {
                objectName: "pane"
                anchors.fill: parent
                color: "#1b1b1b"
                canvas: row.children[1]
                LiveText { target: elapsed; text: "1:07" }
                LiveText { target: total; text: "-3:12" }
            }
            Rectangle { objectName: "raised"; z: 1; x: -30; width: 40; height: 10; visible: false }
        }
    }
    Rectangle { objectName: "over"; x: 200; y: 40; width: 30; height: 30; visible: false }
    Rectangle { objectName: "beside"; x: 200; y: 70; width: 30; height: 30; visible: false }
    Item {
        objectName: "holder"
        anchors.fill: parent
        visible: false
        Rectangle { x: 300; y: 45; width: 10; height: 10 }
    }
    T.Popup {
        objectName: "popup"
        x: 100; y: 10; width: 80; height: 40
        background: Rectangle { color: "white" }
    }
    T.Popup {
        objectName: "tip"
        x: 100; y: 0; width: 80; height: 20
        background: Rectangle { color: "white" }
    }
}
)";

/// The bounds of what is drawn within `part` of `image` on its dark ground.
QRect ink_of(const QImage& image, QRect part) {
    QRect ink;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            if (qGray(image.pixel(x, y)) > 80) ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

TEST(LivePane, DrawsTheTimesAndTheSeekLineAsTheWindowDrawsThemInItsPlace) {
    test::QmlView view(row_qml, {}, {400, 100});
    auto* pane = qobject_cast<LivePane*>(view.find(QStringLiteral("pane")));
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->drawing());
    // Until the pane draws, its labels show its texts.
    EXPECT_EQ(view.find(QStringLiteral("elapsed"))->property("text").toString(), QStringLiteral("1:07"));
    EXPECT_EQ(view.find(QStringLiteral("total"))->property("text").toString(), QStringLiteral("-3:12"));

    const QRect place = pane->place_in_window();
    EXPECT_EQ(place, QRect(20, 30, 321, 29));
    const QImage window = view.screenshot().convertToFormat(QImage::Format_RGB32);
    QImage drawn(place.size(), QImage::Format_RGB32);
    QPainter painter(&drawn);
    pane->draw(painter, place);
    painter.end();

    // The seek line is drawn by the same painter: to the pixel. Texts are drawn by each renderer
    // from the same glyphs, whose places within a pixel the software renderer rounds its own way.
    const QRect elapsed(0, 0, 52, place.height());
    const QRect total(place.width() - 44, 0, 44, place.height());
    int differing = 0;
    for (int y = 0; y < place.height(); ++y) {
        for (int x = 0; x < place.width(); ++x) {
            if (elapsed.contains(x, y) || total.contains(x, y)) continue;
            differing += window.pixel(place.x() + x, place.y() + y) != drawn.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    const QImage in_window = window.copy(place);
    for (const QRect& text : {elapsed, total}) {
        const QRect ink = ink_of(drawn, text);
        const QRect ink_in_window = ink_of(in_window, text);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_LE((ink.topLeft() - ink_in_window.topLeft()).manhattanLength(), 1)
            << ink.x() << " " << ink.y();
        EXPECT_LE((ink.bottomRight() - ink_in_window.bottomRight()).manhattanLength(), 1);
    }
}

TEST(LivePane, SomethingDrawnOverItsPlaceAClipThatCutsItOrAFadeHidesIt) {
    test::QmlView view(row_qml, {}, {400, 100});
    auto* pane = qobject_cast<LivePane*>(view.find(QStringLiteral("pane")));
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->hidden_in_window());

    struct Case {
        const char* shown;
        bool hides;
    };
    for (const Case& c : {Case{"below", false}, Case{"raised", true}, Case{"over", true},
                          Case{"beside", false}, Case{"holder", true}}) {
        QQuickItem* item = view.find(QString::fromLatin1(c.shown));
        item->setVisible(true);
        EXPECT_EQ(pane->hidden_in_window(), c.hides) << c.shown;
        item->setVisible(false);
        EXPECT_FALSE(pane->hidden_in_window()) << c.shown << " hidden again";
    }

    for (const Case& c : {Case{"popup", true}, Case{"tip", false}}) {
        QObject* popup = view.root().findChild<QObject*>(QString::fromLatin1(c.shown));
        ASSERT_NE(popup, nullptr) << c.shown;
        QMetaObject::invokeMethod(popup, "open");
        view.settle();
        EXPECT_EQ(pane->hidden_in_window(), c.hides) << c.shown;
        QMetaObject::invokeMethod(popup, "close");
        view.settle();
        EXPECT_FALSE(pane->hidden_in_window()) << c.shown << " closed";
    }

    // The mark of the keys on a control in its place is the window's to draw; a page that holds
    // the keys round all of it shows none.
    view.find(QStringLiteral("toggle"))->forceActiveFocus();
    EXPECT_TRUE(pane->hidden_in_window()) << "the keys on a control in its place";
    view.root().forceActiveFocus();
    EXPECT_FALSE(pane->hidden_in_window()) << "the keys on what holds it";

    QQuickItem* clipper = view.find(QStringLiteral("clipper"));
    clipper->setOpacity(0.5);
    EXPECT_TRUE(pane->hidden_in_window()) << "seen through, as in a fade";
    clipper->setOpacity(1);
    clipper->setScale(0.9);
    EXPECT_TRUE(pane->hidden_in_window()) << "scaled";
    clipper->setScale(1);
    clipper->setProperty("clip", true);
    EXPECT_FALSE(pane->hidden_in_window()) << "a clip that holds all of it";
    clipper->setWidth(200);
    EXPECT_TRUE(pane->hidden_in_window()) << "a clip that cuts it";
}

}  // namespace
}  // namespace vantor::ui
