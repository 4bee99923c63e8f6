import QtQuick
import Kova

// The pill between the days of a chat history: "Hoje", "Ontem" or the date.
Item {
    id: separator
    required property date date

    implicitWidth: pill.width
    implicitHeight: pill.height + 12
    width: parent ? parent.width : implicitWidth

    DateSeparatorLabel {
        id: label
        date: separator.date
        languageCode: AppLocalizations.languageCode
    }

    Rectangle {
        id: pill
        anchors.centerIn: parent
        width: caption.implicitWidth + 24
        height: caption.implicitHeight + 8
        radius: height / 2
        color: AppTheme.surfaceContainerHighest

        Text {
            id: caption
            objectName: "dateSeparatorText"
            anchors.centerIn: parent
            text: label.text
            textFormat: Text.PlainText
            font: AppTheme.label
            color: AppTheme.onSurfaceVariant
        }
    }
}
