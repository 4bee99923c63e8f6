import QtQuick
import QtQuick.Controls
import Kova

// A list that could not be shown: an error icon, the failure's text and a button that
// runs the retry action.
Column {
    id: view
    property string message: ""
    signal retry()

    spacing: 12
    width: parent ? Math.min(parent.width - 48, 420) : 360

    AppIcons { id: icons }

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        glyph: icons.error
        size: 48
        color: AppTheme.error
    }
    Text {
        objectName: "contactsErrorText"
        width: parent.width
        text: view.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: AppTheme.onSurface
        font: AppTheme.body
    }
    ContactsFilledButton {
        objectName: "contactsRetry"
        anchors.horizontalCenter: parent.horizontalCenter
        glyph: icons.refresh
        label: AppLocalizations.contactsTryAgain
        onClicked: view.retry()
    }
}
