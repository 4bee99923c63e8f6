import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kova

// The one target picker: people (accepted contacts) and groups, a search, the frequent
// targets first, at most `cap` ticks, and the confirm button. `mode` chooses the texts and
// the list ("forward", "addMembers", "share"); `compact` puts the confirm button beside the
// search field (the share page embeds it so). Confirming emits `confirmed` with the chosen
// user names and group ids, each in the order they were ticked.
//   RecipientsSheet { mode: "addMembers"; excludedUserNames: members; onConfirmed: (users, groups) => ... }
Item {
    id: sheet
    objectName: "recipientsSheet"
    property alias mode: vm.mode
    property alias cap: vm.cap
    property alias excludedUserNames: vm.excludedUserNames
    property bool compact: false
    readonly property alias viewModel: vm
    signal confirmed(var receivers, var groupIds)

    implicitHeight: 480
    Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary

    AppIcons { id: icons }

    RecipientsViewModel {
        id: vm
        onConfirmed: (receivers, groupIds) => sheet.confirmed(receivers, groupIds)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Text {
                Layout.fillWidth: true
                objectName: "recipients.title"
                text: vm.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.onSurface
                font.family: AppTheme.title.family
                font.pixelSize: AppTheme.title.pixelSize
                font.weight: Font.Bold
            }
            Text {
                objectName: "recipients.counter"
                text: vm.counterText
                textFormat: Text.PlainText
                color: AppTheme.onSurfaceVariant
                font: AppTheme.body
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8
            TextField {
                id: search
                objectName: "recipients.search"
                Layout.fillWidth: true
                placeholderText: "Buscar contato ou grupo"
                leftPadding: 40
                rightPadding: clear.visible ? 40 : 12
                inputMethodHints: Qt.ImhNoPredictiveText
                font: AppTheme.bodyLarge
                onTextChanged: vm.query = text
                AppIcon {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: icons.search
                    size: 20
                    color: AppTheme.onSurfaceVariant
                }
                ToolButton {
                    id: clear
                    objectName: "recipients.clearSearch"
                    visible: search.text.length > 0
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    ToolTip.visible: hovered
                    ToolTip.text: "Limpar busca"
                    Accessible.name: "Limpar busca"
                    contentItem: AppIcon { glyph: icons.close; size: 18; color: AppTheme.onSurfaceVariant }
                    onClicked: search.clear()
                }
            }
            RoundButton {
                objectName: "recipients.confirmIcon"
                visible: sheet.compact
                enabled: vm.canConfirm
                highlighted: true
                ToolTip.visible: hovered
                ToolTip.text: vm.actionLabel
                Accessible.name: vm.actionLabel
                contentItem: AppIcon { glyph: icons.send; size: 20; color: AppTheme.onPrimary }
                // A plain disc: the style's raised one is a shader effect, which the software
                // renderer leaves out (a white icon on nothing).
                background: Rectangle {
                    implicitWidth: 48
                    implicitHeight: 48
                    radius: width / 2
                    color: !parent.enabled ? AppTheme.divider : parent.down ? Qt.darker(AppTheme.primary, 1.15) : AppTheme.primary
                }
                onClicked: vm.confirm()
                Rectangle {
                    visible: vm.selectedCount > 0
                    anchors.right: parent.right
                    anchors.top: parent.top
                    width: Math.max(18, badge.implicitWidth + 8)
                    height: 18
                    radius: 9
                    color: AppTheme.error
                    Text {
                        id: badge
                        anchors.centerIn: parent
                        text: vm.selectedCount
                        textFormat: Text.PlainText
                        color: "white"
                        font: AppTheme.captionSmall
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "recipients.loading"
                anchors.centerIn: parent
                running: vm.listState === "loading"
                visible: running
            }

            Flickable {
                anchors.fill: parent
                visible: vm.listState === "error" || vm.listState === "noMatch" || vm.listState === "empty"
                contentHeight: Math.max(height, emptyState.implicitHeight)
                clip: true
                EmptyState {
                    id: emptyState
                    objectName: "recipients.empty"
                    width: parent.width
                    height: Math.max(implicitHeight, parent.height)
                    icon: vm.listState === "error" ? icons.errorOutline
                        : vm.listState === "noMatch" ? "\uea76" : icons.people
                    title: vm.listState === "error" ? "Falha ao carregar contatos."
                         : vm.listState === "noMatch" ? "Nada encontrado" : "Sem contatos aceitos"
                    subtitle: vm.listState === "error" ? vm.errorText
                            : vm.listState === "noMatch" ? "Tente outro nome de contato ou de grupo." : vm.emptyText
                }
            }

            ListView {
                id: list
                objectName: "recipients.list"
                anchors.fill: parent
                visible: vm.listState === "list"
                clip: true
                model: vm.rows
                boundsBehavior: Flickable.StopAtBounds
                delegate: Item {
                    id: row
                    required property string kind
                    required property string key
                    required property string title
                    required property string subtitle
                    required property string avatarUrl
                    required property bool selected
                    required property int index
                    width: ListView.view.width
                    height: kind === "header" ? 36 : 64

                    Rectangle {
                        visible: row.index > 0
                        width: parent.width
                        height: AppTheme.dividerThickness
                        color: AppTheme.divider
                    }

                    Text {
                        visible: row.kind === "header"
                        x: 20
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 8
                        text: row.title.toUpperCase()
                        textFormat: Text.PlainText
                        color: AppTheme.onSurfaceVariant
                        font.family: AppTheme.label.family
                        font.pixelSize: AppTheme.label.pixelSize
                        font.weight: Font.Bold
                        font.letterSpacing: 0.8
                    }

                    ItemDelegate {
                        objectName: "recipient." + row.key
                        visible: row.kind !== "header"
                        anchors.fill: parent
                        leftPadding: 16
                        rightPadding: 8
                        contentItem: RowLayout {
                            spacing: 12
                            Avatar {
                                name: row.title
                                imageUrl: row.avatarUrl
                                size: AvatarSize.Medium
                            }
                            Column {
                                Layout.fillWidth: true
                                Text {
                                    width: parent.width
                                    text: row.title
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: AppTheme.onSurface
                                    font: AppTheme.bodyLarge
                                }
                                Text {
                                    width: parent.width
                                    text: row.subtitle
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: AppTheme.onSurfaceVariant
                                    font: AppTheme.bodySmall
                                }
                            }
                            CheckBox {
                                objectName: "recipient.check." + row.key
                                checked: row.selected
                                onToggled: {
                                    search.focus = false
                                    vm.toggle(row.key)
                                    checked = Qt.binding(() => row.selected)
                                }
                            }
                        }
                        onClicked: {
                            search.focus = false
                            vm.toggle(row.key)
                        }
                    }
                }
            }
        }

        Button {
            objectName: "recipients.confirm"
            visible: !sheet.compact
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            enabled: vm.canConfirm
            implicitHeight: 48
            background: Rectangle {
                radius: 24
                color: AppTheme.primary
                opacity: parent.enabled ? 1 : 0.4
            }
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                AppIcon { glyph: icons.send; size: 18; color: AppTheme.onPrimary; opacity: parent.parent.enabled ? 1 : 0.5 }
                Text {
                    text: vm.confirmLabel
                    textFormat: Text.PlainText
                    color: AppTheme.onPrimary
                    opacity: parent.parent.enabled ? 1 : 0.5
                    font: AppTheme.bodyLarge
                }
                Item { Layout.fillWidth: true }
            }
            onClicked: vm.confirm()
        }
    }
}
