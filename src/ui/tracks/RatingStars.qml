import QtQuick
import Vantor

// Five stars; the owner decides what a click on the current rating means.
Row {
    id: stars
    required property int rating
    signal picked(int stars)
    spacing: 1

    Repeater {
        model: 5
        Item {
            id: star
            required property int index
            objectName: stars.objectName + "-" + (index + 1)
            width: 12
            height: 12
            IconImage {
                icon: star.index < stars.rating ? Icon.StarFilled : Icon.Star
                size: 12
                color: star.index < stars.rating ? Theme.accent : Theme.alpha(Theme.muted, 0.4)
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: stars.picked(star.index + 1)
            }
        }
    }
}
