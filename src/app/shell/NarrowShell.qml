import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The narrow frame: header, the routed screen and the bottom bar; on a chat only the
// routed screen.
Item {
    id: frame
    property var shell: null
    readonly property alias bodySlot: bodySlot

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        KovaHeader {
            Layout.fillWidth: true
            visible: frame.shell && frame.shell.narrowChromeVisible
            shell: frame.shell
        }
        Item {
            id: bodySlot
            objectName: "narrowBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
        }
        BottomNav {
            Layout.fillWidth: true
            visible: frame.shell && frame.shell.narrowChromeVisible
            shell: frame.shell
            onMoreRequested: maisMenu.open()
        }
    }

    MaisMenu {
        id: maisMenu
        shell: frame.shell
    }
}
