import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Kova

// A company's integration messages this month against its quota, and the recent months.
IntegrationsPageFrame {
    id: screen
    objectName: "quotaScreen"
    title: "Cota"
    property int companyId: 0

    readonly property color amber: "#FFB300"
    readonly property color darkAmber: AppTheme.isDark ? "#FFCA28" : "#B26A00"

    function toneColor(tone) {
        return tone === "error" ? AppTheme.error : tone === "amber" ? screen.amber : AppTheme.primary
    }

    QuotaViewModel {
        id: quota
        companyId: screen.companyId
    }
    Component.onCompleted: quota.reload()

    BusyIndicator {
        objectName: "quota.loading"
        anchors.centerIn: parent
        visible: quota.loading && !quota.hasSummary
        running: visible
    }
    Text {
        objectName: "quota.error"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        horizontalAlignment: Text.AlignHCenter
        visible: !quota.loading && !quota.hasSummary && quota.error.length > 0
        text: quota.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.onSurface
        font: AppTheme.body
    }

    Flickable {
        id: flick
        objectName: "quota.content"
        anchors.fill: parent
        visible: quota.hasSummary
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        onDragEnded: if (contentY < -72) quota.reload()

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: Math.min(flick.width - 32, 720)
            spacing: 16

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: card.implicitHeight + 32
                radius: 16
                color: AppTheme.surfaceContainer
                ColumnLayout {
                    id: card
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 10
                    Text {
                        objectName: "quota.month"
                        text: quota.monthTitle
                        textFormat: Text.PlainText
                        color: AppTheme.onSurface
                        font.family: AppTheme.titleSmall.family
                        font.pixelSize: AppTheme.titleSmall.pixelSize
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "quota.usage"
                        Layout.fillWidth: true
                        text: quota.usageLine
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.onSurface
                        font: AppTheme.body
                    }
                    ProgressBar {
                        id: bar
                        objectName: "quota.bar"
                        Layout.fillWidth: true
                        indeterminate: quota.barFraction < 0
                        value: Math.max(0, quota.barFraction)
                        Material.accent: screen.toneColor(quota.barTone)
                    }
                    Text {
                        objectName: "quota.alert"
                        Layout.fillWidth: true
                        visible: quota.alertLine.length > 0
                        text: quota.alertLine
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: quota.alertTone === "error" ? AppTheme.error : screen.darkAmber
                        font: AppTheme.body
                    }
                }
            }

            Text {
                text: "Histórico (6 meses)"
                textFormat: Text.PlainText
                color: AppTheme.onSurface
                font.family: AppTheme.titleSmall.family
                font.pixelSize: AppTheme.titleSmall.pixelSize
                font.weight: Font.DemiBold
            }

            Text {
                objectName: "quota.noHistory"
                visible: quota.bars.length === 0
                text: "Sem dados."
                textFormat: Text.PlainText
                color: AppTheme.onSurfaceVariant
                font: AppTheme.body
            }

            Row {
                id: chart
                objectName: "quota.chart"
                Layout.fillWidth: true
                Layout.preferredHeight: 140
                visible: quota.bars.length > 0
                Repeater {
                    model: quota.bars
                    Item {
                        required property var modelData
                        width: chart.width / Math.max(1, quota.bars.length)
                        height: 140
                        Column {
                            anchors.bottom: parent.bottom
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 4
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: String(modelData.count)
                                textFormat: Text.PlainText
                                color: AppTheme.onSurfaceVariant
                                font: AppTheme.label
                            }
                            Rectangle {
                                objectName: "quota.barColumn"
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: Math.max(8, Math.min(36, chart.width / Math.max(1, quota.bars.length) - 12))
                                height: modelData.height
                                radius: 4
                                color: AppTheme.primary
                                // Rounded at the top only.
                                Rectangle {
                                    anchors.bottom: parent.bottom
                                    width: parent.width
                                    height: Math.min(parent.height, parent.radius)
                                    color: parent.color
                                }
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: modelData.label
                                textFormat: Text.PlainText
                                color: AppTheme.onSurfaceVariant
                                font: AppTheme.label
                            }
                        }
                    }
                }
            }
        }
    }
}
