import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The menu of one message: the quick reactions, "Mais emojis", a divider and the action
// tiles. `compact` is the desktop card (the reaction row keeps its natural width, scaled
// down to fit; dense tiles); otherwise the bottom sheet (reactions spread over the width).
// It holds no state: every press comes back as a signal.
Column {
    id: panel
    property bool compact: false
    property var reactions: []
    property string myReaction: ""
    property bool isFavorite: false
    // [{key, label}]
    property var tiles: []

    signal reactionChosen(string emoji)
    signal moreChosen()
    signal tileChosen(string key)

    function glyphFor(key) {
        switch (key) {
        case "tentar_novamente": return "\ue5d5"  // refresh
        case "descartar": return "\ue872"         // outlined bin
        case "responder":
        case "responder_particular": return "\ue15e" // reply
        case "copiar": return "\ue14d"            // copy
        case "dados": return "\ue88f"             // information
        case "encaminhar": return "\ue154"        // forward
        case "favoritar": return panel.isFavorite ? "\ue838" : "\ue83a" // star / star outline
        }
        return ""
    }

    Item {
        id: reactionArea
        width: panel.width
        height: reactionRow.height * reactionRow.scale + 8

        Row {
            id: reactionRow
            objectName: "messageActions.reactions"
            y: 4
            x: panel.compact ? 4 : 0
            transformOrigin: Item.TopLeft
            spacing: panel.compact ? 2 : Math.max(0, (panel.width - 7 * 44) / 7)
            scale: panel.compact && implicitWidth > 0 ? Math.min(1, (panel.width - 8) / implicitWidth) : 1
            leftPadding: panel.compact ? 0 : spacing / 2

            Repeater {
                model: panel.reactions
                AbstractButton {
                    id: reactionButton
                    required property string modelData
                    required property int index
                    objectName: "messageActions.reaction." + index
                    width: 44
                    height: 44
                    readonly property bool mine: modelData === panel.myReaction
                    background: Rectangle {
                        radius: width / 2
                        color: reactionButton.mine ? AppTheme.primaryContainer
                             : reactionButton.hovered ? Qt.rgba(AppTheme.onSurface.r, AppTheme.onSurface.g, AppTheme.onSurface.b, 0.08)
                             : "transparent"
                    }
                    contentItem: Text {
                        text: reactionButton.modelData
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 24
                    }
                    onClicked: panel.reactionChosen(modelData)
                }
            }
            ToolButton {
                objectName: "messageActions.more"
                width: 44
                height: 44
                ToolTip.visible: hovered
                ToolTip.text: "Mais emojis"
                Accessible.name: "Mais emojis"
                contentItem: AppIcon { glyph: "\ue145"; size: 24; color: AppTheme.onSurfaceVariant }
                onClicked: panel.moreChosen()
            }
        }
    }

    Rectangle {
        width: panel.width
        height: 1
        color: AppTheme.divider
    }

    Repeater {
        model: panel.tiles
        ItemDelegate {
            id: tile
            required property var modelData
            objectName: modelData.key
            width: panel.width
            height: panel.compact ? 40 : 52
            leftPadding: 16
            rightPadding: 16
            contentItem: RowLayout {
                spacing: 16
                AppIcon {
                    glyph: panel.glyphFor(tile.modelData.key)
                    size: 22
                    color: tile.modelData.key === "descartar" ? AppTheme.error : AppTheme.onSurfaceVariant
                }
                Text {
                    Layout.fillWidth: true
                    text: tile.modelData.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppTheme.onSurface
                    font: panel.compact ? AppTheme.body : AppTheme.titleSmall
                }
            }
            onClicked: panel.tileChosen(modelData.key)
        }
    }
}
