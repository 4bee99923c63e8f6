import QtQuick
import Kova

// An HTML report message: a document icon and its title (the caption, or "Relatório"),
// "Relatório" below when a caption titles it, and "Expandir", which opens the report
// (the screen's viewer; another user's opening is reported to the server first).
Column {
    id: root
    required property MessageBodyContent info
    property color foreground: AppTheme.onSurface
    property real maxWidth: 494

    AppIcons { id: icons }

    readonly property real bodyWidth: Math.min(300, maxWidth)
    width: bodyWidth
    spacing: 2

    Row {
        spacing: 8
        width: root.bodyWidth
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: icons.description
            size: 24
            color: root.foreground
        }
        VortelText {
            objectName: "messageBody.htmlTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: root.bodyWidth - 32
            text: root.info.htmlTitle
            linkify: false
            maxLines: 1
            font.family: AppTheme.titleSmall.family
            font.pixelSize: AppTheme.titleSmall.pixelSize
            font.weight: Font.DemiBold
            color: root.foreground
        }
    }

    Text {
        visible: root.info.htmlHasCaption
        leftPadding: 32
        text: "Relatório"
        textFormat: Text.PlainText
        font: AppTheme.label
        color: Qt.rgba(root.foreground.r, root.foreground.g, root.foreground.b, 0.6)
    }

    Item {
        width: root.bodyWidth
        height: expand.implicitHeight + 4
        BodyActionButton {
            id: expand
            objectName: "messageBody.htmlExpand"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            text: "Expandir"
            glyph: icons.openInFull
            flat: true
            foreground: root.foreground
            onClicked: root.info.openHtmlReport()
        }
    }
}
