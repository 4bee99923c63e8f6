import QtQuick
import QtQuick.Controls
import Kova

// The error page of a viewer: an icon, the error, its detail when there is one, and the
// buttons "Baixar de novo" (when offered) and "Abrir com outro app".
Flickable {
    id: root
    property string glyph: ""
    property string text: ""
    property string detail: ""
    property bool retryOffered: false
    property string retryKey: ""
    property string openKey: ""
    signal retry()
    signal openWithSystem()

    AppIcons { id: icons }

    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + 48)
    clip: true

    Column {
        id: column
        width: Math.min(root.width - 48, 480)
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(24, (root.height - implicitHeight) / 2)
        spacing: 12
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: root.glyph
            size: 56
            color: Qt.rgba(1, 1, 1, 0.54)
        }
        Text {
            objectName: "viewerErrorText"
            width: parent.width
            text: root.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 1, 1, 0.7)
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
        }
        Text {
            objectName: "viewerErrorDetail"
            visible: root.detail.trim().length > 0
            width: parent.width
            text: root.detail
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 1, 1, 0.38)
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
        Item { width: 1; height: 8 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            Button {
                objectName: root.retryKey
                visible: root.retryOffered
                flat: true
                contentItem: Row {
                    spacing: 6
                    AppIcon { glyph: icons.refresh; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: "Baixar de novo"
                        textFormat: Text.PlainText
                        color: "white"
                        font: AppTheme.label
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                background: Rectangle {
                    radius: height / 2
                    color: "transparent"
                    border.color: Qt.rgba(1, 1, 1, 0.54)
                    border.width: 1
                    implicitHeight: 40
                }
                onClicked: root.retry()
            }
            Button {
                objectName: root.openKey
                contentItem: Row {
                    spacing: 6
                    AppIcon { glyph: icons.openInNew; size: 18; color: AppTheme.onPrimary; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: "Abrir com outro app"
                        textFormat: Text.PlainText
                        color: AppTheme.onPrimary
                        font: AppTheme.label
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                background: Rectangle {
                    radius: height / 2
                    color: AppTheme.primary
                    implicitHeight: 40
                }
                onClicked: root.openWithSystem()
            }
        }
    }
}
