import QtQuick
import QtQuick.Layouts
import Kova

// The logo and the name of the program, with its tagline between two short ticks.
ColumnLayout {
    spacing: 6
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 12
        RoundedImage {
            source: "image://asset/kova_icon.png"
            size: 48
            radius: 12
        }
        Row {
            // "Kova" in the text colour, "Messenger" in the primary colour, as one word pair.
            Text {
                textFormat: Text.PlainText
                color: AppTheme.onSurface
                text: "Kova "
                font.family: AppTheme.headline.family
                font.pixelSize: AppTheme.headline.pixelSize
                font.weight: Font.ExtraBold
            }
            Text {
                textFormat: Text.PlainText
                color: AppTheme.primary
                text: "Messenger"
                font.family: AppTheme.headline.family
                font.pixelSize: AppTheme.headline.pixelSize
                font.weight: Font.ExtraBold
            }
        }
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 8
        Rectangle { implicitWidth: 18; implicitHeight: 2; radius: 1; color: AppTheme.primary }
        Text {
            text: "Mensagens que aproximam."
            textFormat: Text.PlainText
            color: AppTheme.onSurfaceVariant
            font: AppTheme.bodySmall
        }
        Rectangle { implicitWidth: 18; implicitHeight: 2; radius: 1; color: AppTheme.primary }
    }
}
