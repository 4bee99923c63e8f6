import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kova

// The delivery details of one message: "Visualizações" (per recipient: state, delivered,
// read and, for a voice message, played) and the reactions, asked of the server when the
// view is made. Nothing is kept after it goes.
Item {
    id: sheet
    objectName: "messageInfoSheet"
    property alias messageId: vm.messageId
    Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary

    MessageInfoViewModel { id: vm }

    BusyIndicator {
        objectName: "messageInfo.loading"
        anchors.centerIn: parent
        running: vm.state === "loading"
        visible: running
    }

    Text {
        objectName: "messageInfo.failed"
        anchors.centerIn: parent
        visible: vm.state === "failed"
        text: "Não foi possível carregar."
        textFormat: Text.PlainText
        color: AppTheme.onSurfaceVariant
        font: AppTheme.body
    }

    ColumnLayout {
        anchors.fill: parent
        visible: vm.state === "ready"
        spacing: 0

        Text {
            Layout.leftMargin: 20
            Layout.bottomMargin: 8
            text: "Dados da mensagem"
            textFormat: Text.PlainText
            color: AppTheme.onSurface
            font.family: AppTheme.title.family
            font.pixelSize: AppTheme.title.pixelSize
            font.weight: Font.Bold
        }

        TabBar {
            id: tabs
            objectName: "messageInfo.tabs"
            Layout.fillWidth: true
            background: Rectangle { color: "transparent" }
            Repeater {
                model: ["Visualizações", vm.reactionsTabLabel]
                TabButton {
                    required property string modelData
                    required property int index
                    objectName: "messageInfo.tab." + index
                    text: modelData
                    contentItem: Text {
                        text: parent.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        color: tabs.currentIndex === parent.index ? AppTheme.primary : AppTheme.onSurfaceVariant
                        font.family: AppTheme.body.family
                        font.pixelSize: AppTheme.body.pixelSize
                        font.weight: Font.Bold
                    }
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex
            InfoRowList {
                objectName: "messageInfo.recipients"
                rows: vm.recipients
                emptyText: "Sem informação de leitura."
            }
            InfoRowList {
                objectName: "messageInfo.reactions"
                rows: vm.reactions
                emptyText: "Esta mensagem ainda não tem reações."
            }
        }
    }

    component InfoRowList: Item {
        id: list
        property var rows: []
        property string emptyText: ""
        Text {
            anchors.centerIn: parent
            visible: list.rows.length === 0
            text: list.emptyText
            textFormat: Text.PlainText
            color: AppTheme.onSurfaceVariant
            font: AppTheme.body
        }
        ListView {
            anchors.fill: parent
            clip: true
            model: list.rows
            delegate: Item {
                id: rowItem
                required property var modelData
                required property int index
                width: ListView.view.width
                height: rowLayout.implicitHeight + 20
                Rectangle {
                    visible: rowItem.index > 0
                    width: parent.width
                    height: AppTheme.dividerThickness
                    color: AppTheme.divider
                }
                RowLayout {
                    id: rowLayout
                    x: 16
                    y: 10
                    width: parent.width - 32
                    spacing: 12
                    Avatar {
                        Layout.alignment: Qt.AlignTop
                        name: rowItem.modelData.name
                        imageUrl: rowItem.modelData.avatarUrl
                        diameter: 40
                    }
                    Column {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            width: parent.width
                            text: rowItem.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: AppTheme.onSurface
                            font: AppTheme.titleSmall
                        }
                        Repeater {
                            model: rowItem.modelData.lines
                            Row {
                                required property var modelData
                                spacing: 0
                                Text {
                                    text: parent.modelData.label + ": "
                                    textFormat: Text.PlainText
                                    color: AppTheme.onSurfaceVariant
                                    font.family: AppTheme.bodySmall.family
                                    font.pixelSize: AppTheme.bodySmall.pixelSize
                                    font.weight: Font.DemiBold
                                }
                                Text {
                                    text: parent.modelData.value
                                    textFormat: Text.PlainText
                                    color: AppTheme.onSurfaceVariant
                                    font: AppTheme.bodySmall
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
