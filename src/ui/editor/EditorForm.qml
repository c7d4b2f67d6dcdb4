import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The fields of the tag editor and the cover beside them: the album's fields in an album edit,
// every field of the track in a track edit.
Column {
    id: form
    required property TagEditor editor
    required property TagEditorModel shown
    readonly property bool album_edit: editor.album_edit
    readonly property real gap: Math.round(Theme.rem(0.75))

    spacing: Theme.rem(0.625)

    // The equal share of one of `count` fields side by side.
    function share(count) {
        return (width - gap * (count - 1)) / count
    }

    component Field: MetadataField {
        editor: form.editor
        shown: form.shown
    }

    Component.onCompleted: Qt.callLater(() => first.input.forceActiveFocus())

    Row {
        width: form.width
        spacing: Math.round(Theme.rem(1))

        Column {
            id: cover
            readonly property real box: form.album_edit ? 96 : 92
            width: box + 4
            spacing: Theme.rem(0.375)

            Rectangle {
                objectName: "meta-cover-box"
                width: cover.box
                height: cover.box
                color: Theme.raised
                border.width: 1
                border.color: Theme.border
                clip: true

                CroppedImage {
                    objectName: "meta-cover-image"
                    anchors { fill: parent; margins: 1 }
                    visible: form.shown.has_cover
                    image: form.shown.cover
                }
                IconImage {
                    anchors.centerIn: parent
                    visible: !form.shown.has_cover
                    icon: Icon.Disc
                    size: 28
                    color: Theme.alpha(Theme.muted, 0.45)
                }
            }
            Kit.Label {
                objectName: "meta-cover-caption"
                width: cover.width
                mono: true
                size: 9.5
                color: Theme.muted
                wrapMode: Text.Wrap
                maximumLineCount: 2
                text: form.shown.cover_caption
            }
            Row {
                spacing: Theme.rem(0.375)

                TextButton {
                    objectName: "meta-cover-pick"
                    label: "Art…"
                    row_height: 22
                    onClicked: form.editor.pick_editor_cover()
                }
                Rectangle {
                    objectName: "meta-cover-rm"
                    visible: form.shown.cover_removable
                    width: 22
                    height: 22
                    color: remove_area.containsMouse ? Theme.alpha(Theme.accent, 0.14) : "transparent"
                    border.width: 1
                    border.color: Theme.border

                    IconImage {
                        anchors.centerIn: parent
                        icon: Icon.Trash
                        size: 11.5
                        color: Theme.muted
                    }
                    ClickArea {
                        id: remove_area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: form.editor.remove_editor_cover()
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: "Remove cover"
                }
            }
        }

        Column {
            width: Math.max(0, form.width - cover.width - parent.spacing)
            spacing: Theme.rem(0.625)

            Field {
                id: first
                width: parent.width
                key: form.album_edit ? "album_title" : "title"
                label: form.album_edit ? "ALBUM TITLE" : "TRACK TITLE"
            }
            Field {
                width: parent.width
                key: form.album_edit ? "album_artist" : "artist"
                label: form.album_edit ? "ALBUM ARTIST (; FOR MULTIPLE)" : "ARTIST (; FOR MULTIPLE)"
            }
        }
    }

    Loader {
        width: form.width
        sourceComponent: form.album_edit ? album_fields : track_fields
    }

    // An album edit: the album's remaining fields.
    Component {
        id: album_fields

        Column {
            spacing: form.spacing

            Row {
                spacing: form.gap
                Field { width: form.share(2); key: "label"; label: "LABEL" }
                Field { width: form.share(2); key: "catalog_number"; label: "CATALOG #" }
            }
            Row {
                spacing: form.gap
                Field { width: 136; key: "date"; label: "DATE" }
                Field { width: form.width - 136 - form.gap; key: "release_type"; label: "RELEASE TYPE" }
            }
            Field { width: form.width; key: "genres"; label: "GENRES" }
            Field { width: form.width; key: "comment"; label: "COMMENT" }
        }
    }

    // A track edit: the album's fields as this file holds them, and the track's own.
    Component {
        id: track_fields

        Column {
            spacing: form.spacing

            Row {
                spacing: form.gap
                Field { width: form.share(2); key: "album_title"; label: "ALBUM" }
                Field { width: form.share(2); key: "album_artist"; label: "ALBUM ARTIST" }
            }
            Row {
                spacing: form.gap
                Field { width: form.share(4); key: "track_number"; label: "TRACK #" }
                Field { width: form.share(4); key: "disc_number"; label: "DISC #" }
                Field { width: form.share(4); key: "date"; label: "DATE" }
                Field { width: form.share(4); key: "bpm"; label: "BPM" }
            }
            Row {
                spacing: form.gap
                Field { width: form.share(3); key: "label"; label: "LABEL" }
                Field { width: form.share(3); key: "catalog_number"; label: "CATALOG #" }
                Field { width: form.share(3); key: "release_type"; label: "RELEASE TYPE" }
            }
            Row {
                spacing: form.gap
                Field { width: form.share(2); key: "genres"; label: "GENRES" }
                Field { width: form.share(2); key: "remixer"; label: "REMIXER" }
            }
            Field { width: form.width; key: "comment"; label: "COMMENT" }
        }
    }
}
