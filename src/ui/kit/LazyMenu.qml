import QtQuick

// A menu made the first time it is asked for, and kept from then on: most menus of the window are
// never opened in a life, and each holds its items, texts and bindings once made. The menu lives
// where this holder stands, as if it were written in its place.
Loader {
    id: holder

    active: false
    onLoaded: item.parent = holder.parent

    /// The menu, made now if it was not yet.
    function menu() {
        holder.active = true
        return holder.item
    }
}
