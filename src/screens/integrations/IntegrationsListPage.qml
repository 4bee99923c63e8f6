import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Kova

// The list page of the keys, bots and webhooks: a progress indicator while the first load
// runs, the error view while a failure leaves nothing to show, else the rows (or the empty
// text) in a list that reloads when pulled down, with the page's floating button.
Item {
    id: page
    property var model: null
    property string emptyText: ""
    property string fabLabel: ""
    property Component rowDelegate: null
    signal create()

    AppIcons { id: icons }

    readonly property bool firstLoad: model && model.loading && model.count === 0
    readonly property bool failed: model && !model.loading && model.error.length > 0 && model.count === 0
    readonly property bool listing: !firstLoad && !failed

    BusyIndicator {
        objectName: "integrations.loading"
        anchors.centerIn: parent
        visible: page.firstLoad
        running: visible
    }

    ColumnLayout {
        objectName: "integrations.errorState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: page.failed
        spacing: 8
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            glyph: icons.errorOutline
            size: 40
            color: AppTheme.error
        }
        Text {
            objectName: "integrations.errorText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: page.model ? page.model.error : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.onSurface
            font: AppTheme.body
        }
        Button {
            objectName: "integrations.retry"
            Layout.alignment: Qt.AlignHCenter
            flat: true
            text: "Tentar de novo"
            onClicked: page.model.reload()
        }
    }

    ListView {
        id: list
        objectName: "integrations.list"
        anchors.fill: parent
        visible: page.listing
        model: page.listing ? page.model : null
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        bottomMargin: 88
        delegate: page.rowDelegate
        header: Item {
            width: list.width
            height: page.model && page.model.count === 0 ? 96 : 0
            Text {
                objectName: "integrations.emptyText"
                anchors.bottom: parent.bottom
                width: parent.width
                visible: parent.height > 0
                horizontalAlignment: Text.AlignHCenter
                text: page.emptyText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.onSurfaceVariant
                font: AppTheme.body
            }
        }
        onDragEnded: if (contentY < -72 && page.model) page.model.reload()
    }

    AbstractButton {
        id: fab
        objectName: "integrations.fab"
        visible: page.listing
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: 56
        width: fabRow.implicitWidth + 40
        leftPadding: 20
        rightPadding: 20
        background: Rectangle {
            radius: 16
            color: fab.down ? Qt.darker(AppTheme.primary, 1.15) : AppTheme.primary
        }
        contentItem: Row {
            id: fabRow
            spacing: 8
            AppIcon { glyph: icons.add; size: 22; color: AppTheme.onPrimary; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: page.fabLabel
                textFormat: Text.PlainText
                color: AppTheme.onPrimary
                font.family: AppTheme.bodyLarge.family
                font.pixelSize: AppTheme.bodyLarge.pixelSize
                font.weight: Font.DemiBold
            }
        }
        onClicked: page.create()
    }
}
