import QtQuick

// Makes its component the first time `made()` is asked for, and keeps it: the menus and
// dialogs a screen may never open cost nothing while the screen loads.
Loader {
    active: false

    function made() {
        active = true
        return item
    }
}
