import QtQuick
import Kova

// The title line of the update dialogs.
Text {
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: AppTheme.onSurface
    font.family: AppTheme.title.family
    font.pixelSize: AppTheme.title.pixelSize
    font.weight: Font.Bold
    leftPadding: 24
    rightPadding: 24
    topPadding: 20
}
