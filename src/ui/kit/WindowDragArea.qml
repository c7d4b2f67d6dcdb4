import QtQuick

// Makes the empty part of a bar move the window, and a double click zoom it, as a title bar does.
Item {
    DragHandler {
        target: null
        acceptedButtons: Qt.LeftButton
        onActiveChanged: if (active) Window.window.startSystemMove()
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onDoubleTapped: Window.window.visibility === Window.Maximized ? Window.window.showNormal()
                                                                      : Window.window.showMaximized()
    }
}
