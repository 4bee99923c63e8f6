import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The narrow shell's header: logo, name and the profile button.
Rectangle {
    id: header
    objectName: "kovaHeader"
    property var shell: null
    color: AppTheme.surface
    implicitHeight: row.implicitHeight + 16

    AppIcons { id: icons }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 10
        RoundedImage {
            source: "image://asset/kova_icon.png"
            size: 38
            radius: 10
        }
        Text {
            text: "Kova Messenger"
            textFormat: Text.PlainText
            color: AppTheme.onSurface
            font.family: AppTheme.title.family
            font.pixelSize: AppTheme.title.pixelSize
            font.weight: Font.ExtraBold
        }
        Item { Layout.fillWidth: true }
        RailButton {
            objectName: "header.profile"
            implicitWidth: 40
            glyph: icons.personOutline
            tip: "Perfil"
            onClicked: if (header.shell) header.shell.goTo("/profile")
        }
    }
}
