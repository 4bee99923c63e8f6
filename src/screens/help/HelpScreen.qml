import QtQuick
import QtQuick.Controls
import Kova

// The help page ("/help"): a header and the topics, each expanding on its own to show
// its text, which can be selected and copied.
RoutedScreen {
    id: screen
    objectName: "helpScreen"

    AppIcons { id: icons }
    HelpTopicsModel { id: topics }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    Rectangle {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: headerColumn.implicitHeight + 32
        color: AppTheme.surface
        Column {
            id: headerColumn
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 40
            spacing: 2
            Text {
                objectName: "helpTitle"
                text: "Ajuda"
                textFormat: Text.PlainText
                color: AppTheme.onSurface
                font.family: AppTheme.headlineSmall.family
                font.pixelSize: AppTheme.headlineSmall.pixelSize
                font.weight: Font.ExtraBold
            }
            Text {
                text: "Como usar o Kova Messenger"
                textFormat: Text.PlainText
                color: AppTheme.onSurfaceVariant
                font: AppTheme.body
            }
        }
    }
    Rectangle {
        id: headerDivider
        anchors.top: header.bottom
        width: parent.width
        height: 1
        color: AppTheme.divider
    }

    Flickable {
        id: scroller
        objectName: "helpTopicsList"
        anchors.top: headerDivider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: list.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: list
            width: scroller.width
            Repeater {
                id: rows
                objectName: "helpTopics"
                model: topics
                delegate: Column {
                    id: tile
                    required property string topicId
                    required property string title
                    required property string body
                    required property int index
                    property bool expanded: false
                    objectName: "helpTopic." + topicId
                    width: list.width

                    Rectangle {
                        visible: tile.index > 0
                        width: parent.width
                        height: 1
                        color: AppTheme.divider
                    }
                    ItemDelegate {
                        objectName: "helpTopicHeader." + tile.topicId
                        width: parent.width
                        height: Math.max(52, titleText.implicitHeight + 24)
                        onClicked: tile.expanded = !tile.expanded
                        contentItem: Item {}
                        Text {
                            id: titleText
                            anchors.left: parent.left
                            anchors.leftMargin: 20
                            anchors.right: arrow.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: tile.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.onSurface
                            font.family: AppTheme.bodyLarge.family
                            font.pixelSize: AppTheme.bodyLarge.pixelSize
                            font.weight: Font.Bold
                        }
                        AppIcon {
                            id: arrow
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: tile.expanded ? "\ue5ce" : "\ue5cf"
                            size: 22
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                    TextEdit {
                        objectName: "helpTopicBody." + tile.topicId
                        visible: tile.expanded
                        x: 20
                        width: parent.width - 40
                        height: visible ? implicitHeight + 16 : 0
                        text: tile.body
                        textFormat: Text.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        horizontalAlignment: TextEdit.AlignLeft
                        color: AppTheme.onSurface
                        selectionColor: AppTheme.primaryContainer
                        selectedTextColor: AppTheme.onSurface
                        font: AppTheme.body
                    }
                }
            }
        }
    }
}
