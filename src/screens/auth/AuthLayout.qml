import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The routed page of the sign-in screens: background, brand, a card with the title,
// subtitle, optional error banner and the form, and the footer links under the card. The
// column is at most 420 pixels wide on a page of 480 pixels or more, else the page's width.
RoutedScreen {
    id: layout
    property string title: ""
    property string subtitle: ""
    property string bannerText: ""
    default property alias content: formHolder.data
    property alias footer: footerHolder.data

    readonly property bool wide: width >= 480
    readonly property real columnWidth: wide ? Math.min(420, width - 48) : width - 32

    Rectangle {
        anchors.fill: parent
        color: AppTheme.isDark ? AppTheme.background : "#eef1fb"
        gradient: AppTheme.isDark ? null : lightGradient
        Gradient {
            id: lightGradient
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#e6f6ef" }
            GradientStop { position: 0.5; color: "#eef1fb" }
            GradientStop { position: 1.0; color: "#e9e4fb" }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            objectName: "authColumn"
            width: layout.columnWidth
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.contentHeight - implicitHeight) / 2)
            spacing: 18

            AuthBrand { Layout.alignment: Qt.AlignHCenter }

            Rectangle {
                id: card
                Layout.fillWidth: true
                implicitHeight: cardColumn.implicitHeight + 48
                radius: 20
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.divider

                ColumnLayout {
                    id: cardColumn
                    anchors.fill: parent
                    anchors.margins: 24
                    spacing: 6

                    Text {
                        objectName: "authTitle"
                        Layout.fillWidth: true
                        text: layout.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.onSurface
                        font.family: AppTheme.headline.family
                        font.pixelSize: AppTheme.headline.pixelSize
                        font.weight: Font.ExtraBold
                    }
                    Text {
                        objectName: "authSubtitle"
                        Layout.fillWidth: true
                        Layout.bottomMargin: 12
                        text: layout.subtitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.onSurfaceVariant
                        font: AppTheme.body
                    }
                    AuthErrorBanner {
                        objectName: "authErrorBanner"
                        Layout.fillWidth: true
                        Layout.bottomMargin: 12
                        visible: layout.bannerText.length > 0
                        message: layout.bannerText
                    }
                    ColumnLayout {
                        id: formHolder
                        Layout.fillWidth: true
                        spacing: 0
                    }
                }
            }

            ColumnLayout {
                id: footerHolder
                Layout.fillWidth: true
            }
        }
    }
}
