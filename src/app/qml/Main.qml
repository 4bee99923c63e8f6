import QtQuick

// The application's root view. The host window shows it; the application shell fills it.
Item {
    id: rootView
    objectName: "rootView"
}
