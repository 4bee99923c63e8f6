import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: "Kova Messenger"
    width: 1280
    height: 720
    visible: true

    Item {
        id: rootView
        objectName: "rootView"
        anchors.fill: parent
    }
}
