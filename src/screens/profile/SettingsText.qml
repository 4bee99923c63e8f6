import QtQuick
import Kova

// A paragraph of a settings page.
Text {
    width: parent ? parent.width : implicitWidth
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: AppTheme.onSurfaceVariant
    font: AppTheme.bodySmall
}
