import QtQuick
import Kova

// A text message: its markup as one VortelText, or, when it holds code, its text pieces and
// code blocks in order, 2 px apart (blank pieces left out; nothing left: the whole text).
// `notice` gives the snack bar's text and how long it shows, in ms (0: the bar's usual time).
Item {
    id: root
    property string text
    property color color: AppTheme.onSurface
    property color linkColor: AppTheme.primary
    property var mentions: ({})
    property real maxWidth: 494
    signal notice(string text, int duration)
    signal mentionTapped(string username)

    // (The pieces are read from `segments` only for a text with code: most texts have none.)
    readonly property bool whole: !segments.hasCode || segments.pieces.length === 0

    implicitWidth: whole ? Math.min(Math.ceil(single.implicitWidth), maxWidth) : maxWidth
    // Its size is its implicit size (nothing sets another).
    implicitHeight: whole ? single.implicitHeight : parts.implicitHeight

    VortelText {
        id: single
        objectName: "messageBody.text"
        visible: root.whole
        width: root.width
        fitsWidth: true
        maxWidth: root.maxWidth
        // A text with code shows its pieces below instead, and this lays nothing out.
        text: root.whole ? root.text : ""
        linkify: true
        font: AppTheme.bodyLarge
        color: root.color
        linkColor: root.linkColor
        mentions: root.mentions
        // The message's mentions can be tapped (a text without any has none to tap).
        mentionsTappable: true
        onNotice: text => root.notice(text, 0)
        onMentionTapped: username => root.mentionTapped(username)
    }

    // Only a text with code has pieces: the rest never makes this part.
    Loader {
        id: parts
        active: !root.whole
        width: root.width
        sourceComponent: Column {
            spacing: 2
            Repeater {
                model: segments.pieces
                delegate: Loader {
                    required property var modelData
                    width: parts.width
                    sourceComponent: modelData.isCode ? codePiece : textPiece
                    Component {
                        id: codePiece
                        CodeBlock {
                            code: modelData.text
                            language: modelData.lang
                            onNotice: text => root.notice(text, noticeDuration)
                        }
                    }
                    Component {
                        id: textPiece
                        VortelText {
                            text: modelData.text
                            linkify: true
                            font: AppTheme.bodyLarge
                            color: root.color
                            linkColor: root.linkColor
                            mentions: root.mentions
                            mentionsTappable: true
                            onNotice: text => root.notice(text, 0)
                            onMentionTapped: username => root.mentionTapped(username)
                        }
                    }
                }
            }
        }
    }

    // Declared last: its text is set before the parts above read what it cut.
    MessageTextSegments {
        id: segments
        text: root.text
    }
}
