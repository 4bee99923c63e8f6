import QtQuick
import QtQuick.Layouts
import Kova

// The red strip above a sign-in form with the failure's text.
Rectangle {
    id: banner
    property string message: ""
    property bool success: false // the green variant of the registration screen

    AppIcons { id: icons }

    implicitHeight: row.implicitHeight + 20
    radius: 12
    readonly property color tint: success ? AppTheme.primaryContainer : AppTheme.errorContainer
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.6)
    border.width: 1
    border.color: success ? AppTheme.primary : AppTheme.error

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10
        AppIcon {
            Layout.alignment: Qt.AlignTop
            glyph: banner.success ? icons.checkCircleOutline : icons.errorOutline
            size: Math.round(20 * AppTheme.fontScale)
            color: banner.success ? AppTheme.primary : AppTheme.error
        }
        Text {
            objectName: "bannerText"
            Layout.fillWidth: true
            text: banner.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.onSurface
            font: AppTheme.body
        }
    }
}
