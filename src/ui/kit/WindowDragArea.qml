import QtQuick

// Makes the empty part of a bar move the window, and a double click zoom it, as a title bar does.
MouseArea {
    acceptedButtons: Qt.LeftButton
    onPressed: mouse => {
        if (mouse.button === Qt.LeftButton) Window.window.startSystemMove()
    }
    onDoubleClicked: Window.window.visibility === Window.Maximized ? Window.window.showNormal()
                                                                   : Window.window.showMaximized()
}
