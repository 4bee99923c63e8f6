import QtQuick
import QtQuick.Layouts
import Kova

// One conversation as a row of the conversation list or of the archived screen: avatar,
// name, preview, time, the muted and pinned marks, the unread badge and the options button.
// The model's roles come in as required properties; the owner handles `opened` and
// `optionsRequested` (the options button's rectangle in window coordinates).
Rectangle {
    id: tile
    required property var conversationId
    required property string name
    required property string avatarName
    required property string avatarUrl
    required property string preview
    required property string timeText
    required property bool hasTime
    required property bool unread
    required property string badgeKind
    required property string badgeText
    required property bool pinned
    required property bool muted
    required property int index
    property bool showDivider: true
    signal opened()
    signal optionsRequested(var anchor)

    readonly property color brand: "#20A078"
    objectName: "conversationTile:" + conversationId
    implicitHeight: 72
    color: unread ? Qt.tint(AppTheme.surface, Qt.rgba(0.125, 0.627, 0.471, 0.06)) : AppTheme.surface

    ConversationIcons { id: icons }

    Rectangle {
        visible: tile.showDivider
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.leftMargin: 76
        anchors.right: parent.right
        height: 1
        color: AppTheme.divider
    }

    TapHandler {
        onTapped: tile.opened()
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 4
        spacing: 12

        Avatar {
            name: tile.avatarName
            imageUrl: tile.avatarUrl
            size: AvatarSize.Medium
            diameter: 50
            Layout.alignment: Qt.AlignVCenter
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Text {
                objectName: "tileName"
                Layout.fillWidth: true
                text: tile.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.onSurface
                font.family: AppTheme.bodyLarge.family
                font.pixelSize: AppTheme.bodyLarge.pixelSize
                font.weight: tile.unread ? Font.ExtraBold : Font.Bold
            }
            VortelText {
                objectName: "tilePreview"
                Layout.fillWidth: true
                text: tile.preview
                linkify: false
                maxLines: 1
                color: tile.unread ? AppTheme.onSurface : AppTheme.onSurfaceVariant
                font.family: AppTheme.bodySmall.family
                font.pixelSize: AppTheme.bodySmall.pixelSize
                font.weight: tile.unread ? Font.DemiBold : Font.Normal
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            spacing: 0
            Text {
                objectName: "tileTime"
                Layout.alignment: Qt.AlignRight
                visible: tile.hasTime
                text: tile.timeText
                textFormat: Text.PlainText
                color: tile.unread ? tile.brand : AppTheme.onSurfaceVariant
                font.family: AppTheme.caption.family
                font.pixelSize: AppTheme.caption.pixelSize
                font.weight: tile.unread ? Font.Bold : Font.Normal
            }
            Item {
                visible: !tile.hasTime
                implicitHeight: 14
                implicitWidth: 1
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 4
                // The marks are made only on the rows that have them: most rows have
                // neither, and a hidden mark would still be laid out in its font.
                Loader {
                    active: tile.muted
                    visible: active
                    sourceComponent: AppIcon {
                        objectName: "tileMuted"
                        glyph: icons.notificationsOff
                        size: 14
                        color: AppTheme.onSurfaceVariant
                    }
                }
                Loader {
                    active: tile.pinned
                    visible: active
                    sourceComponent: AppIcon {
                        objectName: "tilePinned"
                        glyph: icons.pin
                        size: 14
                        color: "#E53935"
                    }
                }
                Rectangle {
                    objectName: "tileBadge"
                    visible: tile.badgeKind !== "none"
                    readonly property bool dot: tile.badgeKind === "dot"
                    implicitWidth: dot ? 10 : Math.max(20, badgeLabel.implicitWidth + 10)
                    implicitHeight: dot ? 10 : 20
                    radius: height / 2
                    color: tile.brand
                    Text {
                        id: badgeLabel
                        objectName: "tileBadgeText"
                        anchors.centerIn: parent
                        visible: !parent.dot
                        text: tile.badgeText
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: AppTheme.captionSmall.family
                        font.pixelSize: AppTheme.caption.pixelSize
                        font.weight: Font.Bold
                    }
                }
                GlyphButton {
                    id: optionsButton
                    objectName: "tileOptions"
                    glyph: icons.arrowDown
                    toolTip: "Opções"
                    onClicked: {
                        const p = optionsButton.mapToItem(null, 0, 0)
                        tile.optionsRequested(Qt.rect(p.x, p.y, optionsButton.width, optionsButton.height))
                    }
                }
            }
        }
    }
}
