import QtQuick
import Kova

// Chat text with its light markup, mentions and links. The rich text is built and escaped
// by VortelTextContent; this item only draws it and hands taps back. A text without any of
// them is drawn as plain text, cut with an ellipsis when `maxLines` stops it. `notice`
// carries a text for the snack bar (a link that could not be opened).
Item {
    id: root
    property string text
    property var mentions: ({})
    property bool mentionsTappable: false
    required property bool linkify
    property font font: AppTheme.bodyLarge
    property color color: AppTheme.onSurface
    // on a bubble of the theme's primary colour, a link takes the text's colour
    property color linkColor: AppTheme.primary
    property int maxLines: 0
    // On: the text keeps its natural width up to `maxWidth` (when above zero) and wraps past
    // it, whatever the item's own width: a chat bubble's text, which the bubble sizes itself
    // by. The text is then laid out once for most messages, not again as the widths around
    // it settle.
    property bool fitsWidth: false
    property real maxWidth: 0
    readonly property alias content: content
    signal mentionTapped(string username)
    signal notice(string text)

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Text {
        id: label
        objectName: "vortelText.label"
        width: !root.fitsWidth ? root.width : root.maxWidth > 0 ? Math.min(Math.ceil(implicitWidth), root.maxWidth) : Math.ceil(implicitWidth)
        text: content.plain ? content.plainText : content.richText
        textFormat: content.plain ? Text.PlainText : Text.RichText
        // A fitting text of one paragraph that fits lays itself out unwrapped: the width it
        // then takes costs no second layout. (A text with line breaks keeps wrapping: its
        // natural width is then measured as one line.)
        wrapMode: root.fitsWidth && !content.breaksLines && implicitWidth <= root.maxWidth ? Text.NoWrap : Text.Wrap
        elide: content.plain && root.maxLines > 0 ? Text.ElideRight : Text.ElideNone
        font: root.font
        color: root.color
        linkColor: root.linkColor
        maximumLineCount: root.maxLines > 0 ? root.maxLines : 2147483647
        clip: root.maxLines > 0 && !content.plain
        onLinkActivated: link => content.activate(link)

        // Declared last: QML sets its inputs before the label reads what it built. Inside the
        // label, it gives a rich text the hover events and the pointing hand over links.
        VortelTextContent {
            id: content
            text: root.text
            mentions: root.mentions
            mentionsTappable: root.mentionsTappable
            linkify: root.linkify
            linkColor: root.linkColor
            mentionColor: root.color
            onMentionTapped: username => root.mentionTapped(username)
            onNotice: text => root.notice(text)
        }
    }
}
