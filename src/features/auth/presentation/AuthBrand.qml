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
            source: "qrc:/qt/qml/Kova/assets/images/kova_icon.png"
            size: 48
            radius: 12
        }
        Text {
            textFormat: Text.StyledText
            color: AppTheme.onSurface
            text: "Kova <font color=\"" + AppTheme.primary + "\">Messenger</font>"
            font.family: AppTheme.headline.family
            font.pixelSize: AppTheme.headline.pixelSize
            font.weight: Font.ExtraBold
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
