import QtQuick
import Kova

// The reactions under a bubble: one pill per emoji, with its count when above 1; the
// user's own reaction stands out. A tap reacts with the pill's emoji.
Item {
    id: pills
    objectName: "reactionPills"
    // [{emoji, count}] in the message's order.
    property var reactions: []
    property string myReaction: ""
    signal tapped(string emoji)

    width: parent ? parent.width : implicitWidth
    implicitWidth: {
        let total = 0
        for (let i = 0; i < repeater.count; ++i)
            total += (repeater.itemAt(i) ? repeater.itemAt(i).width : 0) + (i > 0 ? flow.spacing : 0)
        return total
    }
    implicitHeight: reactions.length > 0 ? flow.implicitHeight : 0
    height: implicitHeight

    Flow {
    id: flow
    width: pills.width
    spacing: 4
    topPadding: pills.reactions.length > 0 ? 4 : 0

    Repeater {
        id: repeater
        model: pills.reactions
        Rectangle {
            required property var modelData
            readonly property bool mine: modelData.emoji === pills.myReaction
            objectName: "reactionPill:" + modelData.emoji
            width: pillRow.implicitWidth + 16
            height: pillRow.implicitHeight + 6
            radius: 12
            color: mine ? AppTheme.primaryContainer : AppTheme.surfaceContainerHighest
            border.width: mine ? 1 : 0
            border.color: AppTheme.primary

            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 4
                Text {
                    text: modelData.emoji
                    textFormat: Text.PlainText
                    font.pixelSize: 14 * AppTheme.fontScale
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "reactionCount"
                    visible: modelData.count > 1
                    text: String(modelData.count)
                    textFormat: Text.PlainText
                    font.family: AppTheme.label.family
                    font.pixelSize: AppTheme.label.pixelSize
                    color: AppTheme.onSurfaceVariant
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            TapHandler {
                onTapped: pills.tapped(modelData.emoji)
            }
        }
    }
}
}
