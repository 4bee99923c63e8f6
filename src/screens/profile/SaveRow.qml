import QtQuick
import QtQuick.Controls
import Kova

// A card's filled "Salvar" button with its status beside it (cross-faded in 250 ms).
Row {
    id: row
    property bool saving: false
    property string status: ""
    property color statusColor: AppTheme.primary
    property alias button: saveButton
    signal save()

    spacing: 12

    Button {
        id: saveButton
        objectName: row.objectName.length > 0 ? row.objectName + ".button" : ""
        enabled: !row.saving && row.enabled
        highlighted: true
        implicitWidth: 110
        contentItem: Item {
            implicitHeight: label.implicitHeight
            Text {
                id: label
                anchors.centerIn: parent
                visible: !row.saving
                text: "Salvar"
                textFormat: Text.PlainText
                color: AppTheme.onPrimary
                font.family: AppTheme.bodyLarge.family
                font.pixelSize: AppTheme.bodyLarge.pixelSize
                font.weight: Font.Bold
            }
            BusyIndicator {
                anchors.centerIn: parent
                width: 20
                height: 20
                visible: row.saving
                running: row.saving
            }
        }
        onClicked: row.save()
    }
    Text {
        objectName: row.objectName.length > 0 ? row.objectName + ".status" : ""
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - saveButton.width - row.spacing
        text: row.status
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: row.statusColor
        font: AppTheme.bodySmall
        opacity: row.status.length > 0 ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
    }
}
