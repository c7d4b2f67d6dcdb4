import QtQuick

// Makes the empty part of a bar move the window, and a double click zoom it, as a title bar does.
// The handlers are no items, so they reach the window through the area's own.
Item {
    id: area

    DragHandler {
        target: null
        acceptedButtons: Qt.LeftButton
        onActiveChanged: if (active && area.Window.window) area.Window.window.startSystemMove()
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onDoubleTapped: {
            const window = area.Window.window
            if (!window) return
            if (window.visibility === Window.Maximized) window.showNormal()
            else window.showMaximized()
        }
    }
}
