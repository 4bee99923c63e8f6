import QtQuick
import QtQuick.Controls
import Kova

// A block of code inside a message: always dark, the language (or "CODE") over the code,
// a copy button, and the code highlighted without wrapping, scrolling sideways when wider
// than the bubble. `notice` carries the text for the snack bar after a copy, which shows
// for `noticeDuration` ms (1 s).
Rectangle {
    id: root
    property string code
    property string language
    readonly property alias content: content
    readonly property int noticeDuration: 1000
    signal notice(string text)

    radius: 8
    color: content.backgroundColor
    // The header's row (the language, 5 px, the 32 px button) and the code, 12 px from the
    // left and 12 px from the right in all, the code 8 px short of the button's right edge;
    // sizes in whole pixels, as a layout would give them.
    implicitWidth: Math.max(language.implicitWidth + 37, codeText.implicitWidth) + 24
    implicitHeight: 32 + 4 + Math.ceil(codeText.contentHeight) + 16

    CodeBlockContent {
        id: content
        code: root.code
        language: root.language
        onNotice: text => root.notice(text)
    }

    // A chat makes many code blocks: the parts are placed by hand, without layouts.
    Item {
        id: column
        x: 12
        y: 8
        width: root.width - 16
        height: root.height - 16

        Text {
            id: language
            objectName: "codeBlock.language"
            width: Math.max(0, column.width - 37)
            y: (32 - height) / 2
            text: content.header
            textFormat: Text.PlainText
            color: "#9aa0aa"
            font: AppTheme.captionBold
        }
        // The copy button: a glyph that takes clicks, placed as a 32 px tool button would
        // place it (20 px inside 6 px of padding). A chat makes many code blocks, and a
        // styled control costs far more to make.
        MouseArea {
            id: copyButton
            objectName: "codeBlock.copy"
            x: column.width - 32
            width: 32
            height: 32
            cursorShape: Qt.PointingHandCursor
            onClicked: content.copy()

            AppIcon {
                x: 6
                y: 6
                width: 20
                height: 20
                glyph: "\ue14d" // content copy
                size: 16 * AppTheme.fontScale
                color: "#9aa0aa"
            }
        }

        Flickable {
            id: scroller
            objectName: "codeBlock.scroll"
            y: 36
            width: Math.max(0, column.width - 8)
            height: Math.ceil(codeText.contentHeight)
            contentWidth: codeText.implicitWidth
            contentHeight: codeText.contentHeight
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

            // The code's width is set to its natural width: laid out at a width it takes of
            // itself, Qt lays a rich text out twice over. Its height is read as
            // `contentHeight`, which counts the line height the same either way.
            Text {
                id: codeText
                objectName: "codeBlock.code"
                width: implicitWidth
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
