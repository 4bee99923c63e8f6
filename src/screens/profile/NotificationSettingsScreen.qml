import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kova

// The notification settings page, opened from the settings hub: a switch and a sound for
// each of four kinds of notice.
RoutedScreen {
    id: screen
    objectName: "notificationSettingsScreen"
    Material.accent: AppTheme.primary

    AppIcons { id: icons }
    NotificationSettingsViewModel { id: vm }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: Math.max(16, (scroller.width - width) / 2)
            y: 16
            width: Math.min(scroller.width - 32, 720)
            spacing: 12

            SettingsText {
                text: "Escolha o que deseja ser avisado. As permissões do sistema continuam valendo (ajuste-as em Permissões)."
                font: AppTheme.body
            }

            Rectangle {
                width: parent.width
                height: rows.implicitHeight
                radius: 16
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.divider
                clip: true
                Column {
                    id: rows
                    width: parent.width
                    Repeater {
                        model: vm.rows
                        delegate: Column {
                            id: kind
                            required property var modelData
                            required property int index
                            width: rows.width
                            Rectangle {
                                visible: kind.index > 0
                                width: parent.width
                                height: AppTheme.dividerThickness
                                color: AppTheme.divider
                            }
                            ItemDelegate {
                                objectName: "notifyRow." + kind.modelData.key
                                width: parent.width
                                height: Math.max(64, switchTexts.implicitHeight + 20)
                                onClicked: vm.setEnabled(kind.index, !kind.modelData.on)
                                contentItem: Item {}
                                Rectangle {
                                    id: badge
                                    x: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 40
                                    height: 40
                                    radius: 20
                                    color: AppTheme.primaryContainer
                                    AppIcon {
                                        anchors.centerIn: parent
                                        glyph: kind.modelData.glyph
                                        size: 22
                                        color: AppTheme.primary
                                    }
                                }
                                Column {
                                    id: switchTexts
                                    anchors.left: badge.right
                                    anchors.leftMargin: 14
                                    anchors.right: toggle.left
                                    anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    Text {
                                        width: parent.width
                                        text: kind.modelData.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        color: AppTheme.onSurface
                                        font.family: AppTheme.bodyLarge.family
                                        font.pixelSize: AppTheme.bodyLarge.pixelSize
                                        font.weight: Font.DemiBold
                                    }
                                    Text {
                                        width: parent.width
                                        text: kind.modelData.subtitle
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        color: AppTheme.onSurfaceVariant
                                        font: AppTheme.bodySmall
                                    }
                                }
                                Switch {
                                    id: toggle
                                    objectName: "notifySwitch." + kind.modelData.key
                                    anchors.right: parent.right
                                    anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    checked: kind.modelData.on
                                    onToggled: vm.setEnabled(kind.index, checked)
                                }
                            }
                            ItemDelegate {
                                objectName: "soundRow." + kind.modelData.key
                                width: parent.width
                                height: 52
                                onClicked: vm.pickSound(kind.index)
                                contentItem: Item {}
                                AppIcon {
                                    id: note
                                    x: 72
                                    anchors.verticalCenter: parent.verticalCenter
                                    glyph: "\ue405"
                                    size: 20
                                    color: AppTheme.onSurfaceVariant
                                }
                                Column {
                                    anchors.left: note.right
                                    anchors.leftMargin: 14
                                    anchors.right: chevron.left
                                    anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    Text {
                                        text: "Toque"
                                        textFormat: Text.PlainText
                                        color: AppTheme.onSurface
                                        font: AppTheme.body
                                    }
                                    Text {
                                        objectName: "soundText." + kind.modelData.key
                                        width: parent.width
                                        text: kind.modelData.soundText
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: AppTheme.onSurfaceVariant
                                        font: AppTheme.bodySmall
                                    }
                                }
                                AppIcon {
                                    id: chevron
                                    anchors.right: parent.right
                                    anchors.rightMargin: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    glyph: icons.chevronRight
                                    size: 20
                                    color: AppTheme.onSurfaceVariant
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
