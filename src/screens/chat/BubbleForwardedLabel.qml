import QtQuick
import Kova

// The forwarded label at the top of a bubble: a reply sign, whom the message came from and,
// under it, the group it came from. BubbleParts makes it only for a forwarded message.
Item {
    required property BubbleFrame frame

    objectName: "bubble.forwarded"
    width: parent ? parent.width : 0
    // Measured apart from the lines, whose layout follows the box's width.
    implicitWidth: 17 + Math.ceil(Math.max(forwardedFirstWidth.advanceWidth,
                                           forwardedGroupWidth.advanceWidth))
    implicitHeight: forwardedLines.height + 4
    TextMetrics {
        id: forwardedFirstWidth
        font: forwardedFirst.font
        text: frame.forwardedFirstLine
    }
    TextMetrics {
        id: forwardedGroupWidth
        font: forwardedGroup.font
        text: frame.forwardedGroupLine
    }
    AppIcon {
        size: 13
        glyph: "\ue15e" // reply
        color: frame.softForeground
        y: Math.max(0, (forwardedFirst.height - height) / 2)
    }
    Column {
        id: forwardedLines
        x: 17
        width: parent.width - 17
        Text {
            id: forwardedFirst
            objectName: "bubble.forwardedFirst"
            width: parent.width
            textFormat: Text.PlainText
            text: frame.forwardedFirstLine
            elide: Text.ElideRight
            maximumLineCount: 1
            font: AppTheme.captionItalic
            color: frame.softForeground
        }
        Text {
            id: forwardedGroup
            objectName: "bubble.forwardedGroup"
            visible: text !== ""
            width: parent.width
            textFormat: Text.PlainText
            text: frame.forwardedGroupLine
            elide: Text.ElideRight
            maximumLineCount: 1
            font: AppTheme.captionItalic
            color: frame.softForeground
        }
    }
}
