import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// A block of code inside a message: always dark, the language (or "CODE") over the code,
// a copy button, and the code highlighted without wrapping, scrolling sideways when wider
// than the bubble. `notice` carries the text for the snack bar after a copy, which shows
// for `noticeDuration` ms (1 s).
Rectangle {
    id: root
    property string code: ""
    property string language: ""
    readonly property alias content: content
    readonly property int noticeDuration: 1000
    signal notice(string text)

    radius: 8
    color: content.backgroundColor
    implicitWidth: Math.max(header.implicitWidth, codeText.implicitWidth) + 24
    implicitHeight: column.implicitHeight + 16

    AppIcons { id: icons }

    CodeBlockContent {
        id: content
        code: root.code
        language: root.language
        onNotice: text => root.notice(text)
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 4

        RowLayout {
            id: header
            Layout.fillWidth: true
            Text {
                objectName: "codeBlock.language"
                Layout.fillWidth: true
                text: content.header
                textFormat: Text.PlainText
                color: "#9aa0aa"
                font.family: AppTheme.caption.family
                font.pixelSize: AppTheme.caption.pixelSize
                font.weight: Font.Bold
            }
            ToolButton {
                id: copyButton
                objectName: "codeBlock.copy"
                implicitWidth: 32
                implicitHeight: 32
                contentItem: AppIcon {
                    glyph: icons.contentCopy
                    size: 16 * AppTheme.fontScale
                    color: "#9aa0aa"
                }
                onClicked: content.copy()
            }
        }

        Flickable {
            id: scroller
            objectName: "codeBlock.scroll"
            Layout.fillWidth: true
            Layout.rightMargin: 8
            implicitHeight: codeText.implicitHeight
            contentWidth: codeText.implicitWidth
            contentHeight: codeText.implicitHeight
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            // The scroll bar, for code wider than the block (it shows only while that code
            // scrolls): made only once the code is wider, as most code in a chat never is.
            readonly property bool overflows: contentWidth > width && width > 0
            onOverflowsChanged: {
                if (overflows && !ScrollBar.horizontal)
                    ScrollBar.horizontal = scrollBar.createObject(scroller)
            }
            Component {
                id: scrollBar
                ScrollBar { policy: ScrollBar.AsNeeded }
            }

            Text {
                id: codeText
                objectName: "codeBlock.code"
                text: content.richText
                textFormat: Text.RichText
                wrapMode: Text.NoWrap
                color: content.textColor
                font.family: "monospace"
                font.pixelSize: AppTheme.bodySmall.pixelSize
                lineHeight: 1.4
            }
        }
    }
}
