import QtQuick
import Kova

// The quoted message of a reply: a bar in the primary colour, the sender, "em <origin>"
// when it comes from another conversation, a two-line preview and the picture of a quoted
// image. It only draws what it is given.
Rectangle {
    id: quote
    objectName: "replyQuoted"
    property string title: ""
    property string text: ""
    property string origin: ""
    property string imageUrl: ""

    readonly property bool hasImage: imageUrl !== "" && thumb.status !== Image.Error

    implicitWidth: Math.max(titleLine.implicitWidth, originLine.visible ? originLine.implicitWidth : 0,
                            textLine.implicitWidth) + 15 + (hasImage ? 48 : 0)
    implicitHeight: Math.max(lines.implicitHeight + 12, hasImage ? 52 : 0)
    width: parent ? parent.width : implicitWidth
    height: implicitHeight
    radius: 6
    color: Qt.rgba(AppTheme.surface.r, AppTheme.surface.g, AppTheme.surface.b, 0.4)
    clip: true

    Rectangle {
        width: 3
        height: parent.height
        color: AppTheme.primary
    }

    Column {
        id: lines
        x: 11
        y: 6
        width: quote.width - 15 - (quote.hasImage ? 48 : 0)
        Text {
            id: titleLine
            objectName: "replyQuoted.title"
            width: parent.width
            text: quote.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.label.family
            font.pixelSize: AppTheme.label.pixelSize
            font.weight: Font.DemiBold
            color: AppTheme.primary
        }
        Text {
            id: originLine
            objectName: "replyQuoted.origin"
            visible: quote.origin.trim() !== ""
            width: parent.width
            text: AppLocalizations.chatQuoteOrigin(quote.origin.trim())
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: AppTheme.caption
            color: AppTheme.onSurfaceVariant
        }
        Text {
            id: textLine
            objectName: "replyQuoted.text"
            width: parent.width
            text: quote.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            maximumLineCount: 2
            font: AppTheme.bodySmall
            color: AppTheme.onSurfaceVariant
        }
    }

    Loader {
        id: thumb
        readonly property int status: item ? item.status : Image.Null
        active: quote.imageUrl !== ""
        visible: quote.hasImage
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: AuthImage {
            objectName: "replyQuoted.image"
            width: 40
            height: 40
            url: quote.imageUrl
            fit: Image.PreserveAspectCrop
            errorBuilder: Item {}
        }
    }
}
