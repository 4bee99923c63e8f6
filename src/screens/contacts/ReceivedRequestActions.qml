import QtQuick
import QtQuick.Controls
import Kova

// The trailing view of a received request: accept and decline, or a small progress ring
// while the answer is on its way.
Item {
    id: actions
    property string contactName: ""
    property bool busy: false
    signal accept()
    signal decline()

    implicitWidth: busy ? 36 : buttons.implicitWidth
    implicitHeight: 36

    AppIcons { id: icons }

    BusyRing {
        objectName: "requestBusy:" + actions.contactName
        visible: actions.busy
        anchors.centerIn: parent
        size: 24
        color: AppTheme.primary
    }
    Row {
        id: buttons
        visible: !actions.busy
        anchors.verticalCenter: parent.verticalCenter
        ToolButton {
            objectName: "acceptRequest:" + actions.contactName
            contentItem: AppIcon { glyph: icons.checkCircle; size: 26; color: "#2E7D32" }
            ToolTip.visible: hovered
            ToolTip.text: AppLocalizations.contactsAccept
            onClicked: actions.accept()
        }
        ToolButton {
            objectName: "declineRequest:" + actions.contactName
            contentItem: AppIcon { glyph: icons.cancel; size: 26; color: "#FF5252" }
            ToolTip.visible: hovered
            ToolTip.text: AppLocalizations.contactsDecline
            onClicked: actions.decline()
        }
    }
}
