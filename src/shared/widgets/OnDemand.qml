import QtQuick

// Makes the object of its file (`source`) the first time `made()` is asked for, and keeps
// it: the menus and dialogs a screen may never open cost nothing while the screen loads,
// not even the loading of their types, which a file named only here is spared. The owner
// wires the object up in `onLoaded`.
Loader {
    active: false

    function made() {
        active = true
        return item
    }
}
