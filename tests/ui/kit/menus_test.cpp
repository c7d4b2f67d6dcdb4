#include "support/ui/qml_view.hpp"

#include <QTest>

#include <gmock/gmock.h>

// The kit's popup menu with a block of entries that changes each time it opens, as the row menus
// of the track lists and the queue have.

namespace vantor::test {
namespace {

constexpr const char* row_menu = R"(
    import QtQuick
    import Vantor
    Item {
        id: root
        property var artists: ["Go to Ana Sol"]
        readonly property var menu: menu
        width: 640
        height: 480
        PopupMenu {
            id: menu
            objectName: "menu"
            PopupMenuItem { label: "Play now" }
            PopupMenuItem { label: "Play similar" }
            MenuSeparator {}
            PopupMenuItem { label: "Edit metadata" }
            PopupMenuItem { id: open_album; label: "Open album" }
            Instantiator {
                model: root.artists
                delegate: PopupMenuItem { required property string modelData; label: modelData }
                onObjectAdded: (index, item) => menu.insert_after(open_album, index, item)
                onObjectRemoved: (index, item) => menu.removeItem(item)
            }
            MenuSeparator {}
            PopupMenuItem { label: "Remove" }
        }
        // As a row does: the block is made for the row, then the menu opens at the pointer.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: mouse => {
                root.artists = ["Go to Ana Sol", "Go to Bo Kem", "Go to Cy Lune"]
                menu.popup(mouse.x, mouse.y)
            }
        }
    }
)";

TEST(KitMenus, AMenuOpenedUnderAStillPointerKeepsItsBlockInOrderAndLightsTheEntryUnderThePointer) {
    ensure_gui_application();
    QmlView view(row_menu);
    auto* menu = view.root().property("menu").value<QObject*>();
    ASSERT_NE(menu, nullptr);
    // Near the window's lower right corner the menu moves up and left, under the pointer.
    const QPoint at(500, 390);
    QTest::mouseClick(&view.window(), Qt::RightButton, {}, at);
    // The window finds what is under the still pointer when it next draws.
    QTest::qWait(30);
    view.settle();

    const auto entry = [&](int index) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
        return item;
    };
    QStringList labels;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        const QString label = entry(i)->property("label").toString();
        labels << (label.isEmpty() ? "-" : label);
    }
    EXPECT_EQ(
        labels.join(", ").toStdString(),
        "Play now, Play similar, -, Edit metadata, Open album, Go to Ana Sol, Go to Bo Kem, Go to Cy Lune, "
        "-, Remove");

    const int current = menu->property("currentIndex").toInt();
    ASSERT_GE(current, 0) << "an entry is under the pointer";
    QQuickItem* lit = entry(current);
    EXPECT_TRUE(lit->property("highlighted").toBool());
    EXPECT_TRUE(lit->contains(lit->mapFromScene(at))) << "the lit entry is the one under the pointer";
}

}  // namespace
}  // namespace vantor::test
