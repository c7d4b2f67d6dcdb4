import QtQuick
import QtQuick.Dialogs

// The file chooser of the tag editor's cover: the system's own where there is one. Its owner sets
// the window it belongs to and the folder it starts in, and hears what was picked.
FileDialog {
    objectName: "meta-cover-chooser"
    title: "Choose cover art image (JPEG, PNG, WebP)"
    fileMode: FileDialog.OpenFile
    // The images the editor takes first, as the title says; any file stays a choice away.
    nameFilters: ["Images (*.jpg *.jpeg *.png *.webp *.gif *.JPG *.JPEG *.PNG *.WEBP *.GIF)", "All files (*)"]
}
