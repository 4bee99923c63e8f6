import QtQuick
import Kova

// One row of an integrations list: a thin divider above every row but the first, then
// the row's content with a leading item, two lines of text and trailing controls.
Item {
    id: row
    property int rowIndex: 0
    property alias leading: leadingSlot.data
    property alias trailing: trailingSlot.data
    property string title: ""
    property string subtitle: ""
    property alias extra: extraSlot.data
    width: ListView.view ? ListView.view.width : implicitWidth
    height: Math.max(64, texts.implicitHeight + 20) + top.height

    Rectangle {
        id: top
        width: parent.width
        height: row.rowIndex > 0 ? AppTheme.dividerThickness : 0
        color: AppTheme.divider
    }
    Item {
        id: leadingSlot
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: texts.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
    Column {
        id: texts
        anchors.left: leadingSlot.right
        anchors.leftMargin: leadingSlot.width > 0 ? 16 : 0
        anchors.right: trailingSlot.left
        anchors.rightMargin: 8
        y: top.height + 10
        spacing: 3
        Text {
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppTheme.onSurface
            font: AppTheme.listTitleFont
        }
        Text {
            width: parent.width
            visible: text.length > 0
            text: row.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppTheme.onSurfaceVariant
            font: AppTheme.listSubtitleFont
        }
        Item {
            id: extraSlot
            width: parent.width
            height: childrenRect.height
            visible: children.length > 0
        }
    }
    Row {
        id: trailingSlot
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: texts.verticalCenter
        spacing: 0
    }
}
