import QtQuick

// The application's root view. The host window shows it; the application fills it once
// start-up has what the screens need (`started`).
Item {
    id: rootView
    objectName: "rootView"
    property bool started: false

    Loader {
        anchors.fill: parent
        active: rootView.started
        source: "qrc:/qt/qml/Kova/app/qml/AppRoot.qml"
    }
}
