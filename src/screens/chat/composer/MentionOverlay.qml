import QtQuick
import QtQuick.Controls
import Kova

// The list of members offered while a mention is typed: at most five rows in view, the
// highlighted one tinted. A tap on a row emits `chosen` with its index.
Rectangle {
    id: overlay
    objectName: "mentionOverlay"
    property var rows: []
    property int highlighted: 0
    signal chosen(int index)

    readonly property int visibleRows: Math.min(rows.length, 5)

    width: 280
    height: visibleRows * 48 + 4
    radius: 12
    color: AppTheme.surfaceContainer
    border.color: AppTheme.divider
    border.width: 1

    ListView {
        id: list
        objectName: "mentionOverlay.list"
        anchors.fill: parent
        anchors.margins: 2
        clip: true
        model: overlay.rows
        currentIndex: overlay.highlighted
        boundsBehavior: Flickable.StopAtBounds
        onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)

        delegate: Rectangle {
            id: row
            required property var modelData
            required property int index
            objectName: "mentionOverlay.row" + index
            width: ListView.view.width
            height: 48
            radius: 10
            color: index === overlay.highlighted ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                                                 : "transparent"

            Row {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 8

                Label {
                    id: nameLabel
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - handle.implicitWidth - 8)
                    text: row.modelData.displayName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppTheme.onSurface
                    font.family: AppTheme.body.family
                    font.pixelSize: AppTheme.body.pixelSize
                    font.weight: Font.Bold
                }
                Label {
                    id: handle
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, parent.width - nameLabel.width - 8)
                    text: "@" + row.modelData.username
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppTheme.onSurfaceVariant
                    font: AppTheme.label
                }
            }

            MouseArea {
                anchors.fill: parent
                onClicked: overlay.chosen(row.index)
            }
        }
    }
}
