import QtQuick
import QtQuick.Controls
import Kova

// The buttons a bot or integration attached to a text message, full width, one under the
// other: link buttons (outlined, open-in-new icon) and reply buttons (tonal). While a reply
// is being sent every button is disabled and that one shows a progress ring; an answered
// reply button reads its label with " ✓" and stays disabled.
Column {
    id: root
    property var payload
    property var messageId
    readonly property int count: buttonsModel.count
    readonly property alias model: buttonsModel
    signal notice(string text)

    AppIcons { id: icons }

    topPadding: count > 0 ? 4 : 0
    spacing: 0

    IntegrationButtonsModel {
        id: buttonsModel
        payload: root.payload
        messageId: root.messageId
        onNotice: text => root.notice(text)
    }

    Repeater {
        model: buttonsModel
        delegate: Item {
            id: slot
            required property int index
            required property string text
            required property bool isLink
            required property bool answered
            required property bool pending
            width: root.width
            height: 6 + button.height

            AbstractButton {
                id: button
                objectName: "botButton." + slot.index
                y: 6
                width: slot.width
                implicitHeight: Math.max(38, label.implicitHeight + 12)
                enabled: !buttonsModel.busy && !slot.answered
                hoverEnabled: true
                opacity: enabled || slot.pending ? 1 : 0.6
                onClicked: buttonsModel.press(slot.index)

                background: Rectangle {
                    radius: 19
                    color: slot.isLink ? (button.hovered ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.08) : "transparent")
                                       : AppTheme.primaryContainer
                    border.width: slot.isLink ? 1 : 0
                    border.color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.6)
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        visible: !slot.pending
                        width: Math.min(implicitWidth, button.width - 24)
                        AppIcon {
                            visible: slot.isLink
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: icons.openInNew
                            size: 16
                            color: AppTheme.primary
                        }
                        Text {
                            id: label
                            objectName: "botButton.label." + slot.index
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, button.width - (slot.isLink ? 46 : 24))
                            text: slot.text
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: AppTheme.body.family
                            font.pixelSize: AppTheme.body.pixelSize
                            font.weight: Font.DemiBold
                            color: slot.isLink ? AppTheme.primary : AppTheme.onSurface
                        }
                    }
                    BusyRing {
                        anchors.centerIn: parent
                        visible: slot.pending
                        size: 16
                        stroke: 2
                        color: AppTheme.primary
                    }
                }
                HoverHandler { cursorShape: button.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
            }
        }
    }
}
