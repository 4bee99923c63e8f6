import QtQuick
import QtQuick.Controls
import Kova

// The strip above the composer's field while a message is being replied to: who wrote
// it and a line of it, and a button that cancels the reply.
Rectangle {
    id: bar
    objectName: "replyBar"
    property string title: ""
    property string text: ""
    /// The conversation the quoted message belongs to, when it is another one.
    property string origin: ""
    /// The picture of an image message, shown small at the right of the quote; "" for none.
    property string imageUrl: ""
    signal cancelled()

    AppIcons { id: icons }

    implicitHeight: Math.max(quote.implicitHeight, 40) + 12
    color: AppTheme.surfaceContainerHighest

    Rectangle {
        id: quote
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: cancel.left
        anchors.verticalCenter: parent.verticalCenter
        implicitHeight: lines.implicitHeight + 12
        height: implicitHeight
        radius: 8
        color: AppTheme.surfaceContainer

        Rectangle {
            width: 4
            height: parent.height
            radius: 2
            color: AppTheme.primary
        }

        AuthImage {
            id: thumbnail
            objectName: "replyBar.image"
            visible: bar.imageUrl !== "" && status !== Image.Error
            url: bar.imageUrl
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? 40 : 0
            height: 40
            errorBuilder: Component { Item {} }
        }

        Column {
            id: lines
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: thumbnail.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Label {
                objectName: "replyBar.title"
                width: parent.width
                text: bar.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.primary
                font.family: AppTheme.bodySmall.family
                font.pixelSize: AppTheme.bodySmall.pixelSize
                font.weight: Font.Bold
            }
            Label {
                objectName: "replyBar.origin"
                width: parent.width
                visible: bar.origin.trim() !== ""
                text: AppLocalizations.chatQuoteOrigin(bar.origin.trim())
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.onSurfaceVariant
                font: AppTheme.bodySmall
            }
            Label {
                objectName: "replyBar.text"
                width: parent.width
                text: bar.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.onSurfaceVariant
                font: AppTheme.bodySmall
            }
        }
    }

    ToolButton {
        id: cancel
        objectName: "replyBar.cancel"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        ToolTip.visible: hovered
        ToolTip.text: AppLocalizations.composerCancelReply
        Accessible.name: AppLocalizations.composerCancelReply
        contentItem: AppIcon { glyph: icons.close; size: 20; color: AppTheme.onSurfaceVariant }
        onClicked: bar.cancelled()
    }
}
