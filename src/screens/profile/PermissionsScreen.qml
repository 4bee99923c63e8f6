import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Kova

// The permissions page, opened from the settings hub: notifications, camera and microphone
// with their state. Pulling the list down (or the wheel at its top) reads the states again,
// and so does coming back to the page: a permission or a device may have changed outside.
RoutedScreen {
    id: screen
    objectName: "permissionsScreen"

    PermissionsViewModel { id: vm }

    // Shown again after it was hidden, or its window active again (back from the system's
    // settings or another program).
    readonly property bool shown: visible && Window.active
    onShownChanged: vm.setShown(shown)

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    BusyIndicator {
        objectName: "permissionsLoading"
        anchors.centerIn: parent
        running: vm.loading
        visible: vm.loading
    }

    Flickable {
        id: scroller
        objectName: "permissionsList"
        anchors.fill: parent
        visible: !vm.loading
        contentWidth: width
        contentHeight: Math.max(column.implicitHeight + 32, height + 1)
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: Math.max(16, (scroller.width - width) / 2)
            y: 16
            width: Math.min(scroller.width - 32, 720)
            spacing: 12

            SettingsText {
                objectName: "permissionsIntro"
                text: vm.intro
                font: AppTheme.body
            }

            Repeater {
                model: vm.rows
                delegate: ItemDelegate {
                    id: card
                    required property var modelData
                    required property int index
                    objectName: "permission." + modelData.key
                    width: column.width
                    height: Math.max(72, texts.implicitHeight + 24)
                    // A row nothing here can change is no button: its hint says what to do.
                    enabled: modelData.actionable
                    onClicked: vm.tap(index)
                    contentItem: Item {}
                    background: Rectangle {
                        radius: 16
                        color: card.down ? AppTheme.surfaceContainer : AppTheme.surface
                        border.width: 1
                        border.color: AppTheme.divider
                    }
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
                            glyph: card.modelData.glyph
                            size: 22
                            color: AppTheme.primary
                        }
                    }
                    Column {
                        id: texts
                        anchors.left: badge.right
                        anchors.leftMargin: 14
                        anchors.right: chip.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            width: parent.width
                            text: card.modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: AppTheme.onSurface
                            font.family: AppTheme.bodyLarge.family
                            font.pixelSize: AppTheme.bodyLarge.pixelSize
                            font.weight: Font.DemiBold
                        }
                        Text {
                            width: parent.width
                            text: card.modelData.subtitle
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.onSurfaceVariant
                            font: AppTheme.bodySmall
                        }
                        Text {
                            objectName: "permissionHint." + card.modelData.key
                            width: parent.width
                            visible: text.length > 0
                            topPadding: 4
                            text: card.modelData.hint
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.onSurface
                            font: AppTheme.bodySmall
                        }
                    }
                    Rectangle {
                        id: chip
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: chipText.implicitWidth + 24
                        height: chipText.implicitHeight + 10
                        radius: height / 2
                        color: card.modelData.chip === "granted" ? AppTheme.primaryContainer
                             : card.modelData.chip === "blocked" ? AppTheme.errorContainer
                             : AppTheme.surfaceContainerHighest
                        Text {
                            id: chipText
                            objectName: "permissionChip." + card.modelData.key
                            anchors.centerIn: parent
                            text: card.modelData.chipText
                            textFormat: Text.PlainText
                            color: card.modelData.chip === "granted" ? AppTheme.primary
                                 : card.modelData.chip === "blocked" ? AppTheme.error
                                 : AppTheme.onSurface
                            font.family: AppTheme.label.family
                            font.pixelSize: AppTheme.label.pixelSize
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }

    PullToRefresh {
        list: scroller
        onRefresh: vm.refresh()
    }
}
