import QtQuick
import QtQuick.Layouts
import Kova

// The desktop frame: rail, divider, sidebar, drag handle and main pane.
Item {
    id: frame
    property var shell: null
    property var navigation: null
    readonly property alias sidebarSlot: sidebarSlot
    readonly property alias mainSlot: mainSlot

    RowLayout {
        anchors.fill: parent
        spacing: 0

        NavigationRail {
            Layout.preferredWidth: 72
            Layout.fillHeight: true
            shell: frame.shell
        }
        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: AppTheme.divider
        }
        Item {
            id: sidebar
            objectName: "sidebar"
            Layout.preferredWidth: frame.shell ? frame.shell.sidebarWidth : 360
            Layout.fillHeight: true
            clip: true
            ConversationsListSlot {
                anchors.fill: parent
                active: frame.visible && frame.shell && frame.shell.routedScreenInMainPane
                visible: active
                navigation: frame.navigation
            }
            Item {
                id: sidebarSlot
                objectName: "sidebarSlot"
                anchors.fill: parent
            }
        }
        Item {
            id: dragHandle
            objectName: "sidebarDragHandle"
            Layout.preferredWidth: 8
            Layout.fillHeight: true
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 1
                height: parent.height
                color: AppTheme.divider
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.SplitHCursor
                property real lastX: 0
                onPressed: (mouse) => { lastX = mapToItem(frame, mouse.x, 0).x }
                onPositionChanged: (mouse) => {
                    const x = mapToItem(frame, mouse.x, 0).x
                    if (x !== lastX && frame.shell)
                        frame.shell.dragBy(x - lastX)
                    lastX = x
                }
                onReleased: if (frame.shell) frame.shell.dragEnded()
                onCanceled: if (frame.shell) frame.shell.dragEnded()
            }
        }
        Item {
            id: mainPane
            objectName: "mainPane"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            EmptyChatPane {
                objectName: "mainEmptyChatPane"
                anchors.fill: parent
                visible: frame.shell && !frame.shell.routedScreenInMainPane
            }
            Item {
                id: mainSlot
                objectName: "mainSlot"
                anchors.fill: parent
            }
        }
    }
}
