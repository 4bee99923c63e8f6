import QtQuick
import QtQuick.Controls
import Kova

// One icon button of the navigation rail; the selected destination sits on a pill.
AbstractButton {
    id: button
    property string glyph: ""
    property string selectedGlyph: glyph
    property bool selected: false
    property string tip: ""
    property real iconSize: 24

    implicitWidth: 56
    implicitHeight: 40
    hoverEnabled: true
    Accessible.name: tip

    background: Rectangle {
        radius: height / 2
        color: button.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.18)
             : button.hovered ? Qt.rgba(AppTheme.onSurface.r, AppTheme.onSurface.g, AppTheme.onSurface.b, 0.06)
             : "transparent"
    }
    contentItem: AppIcon {
        glyph: button.selected ? button.selectedGlyph : button.glyph
        size: button.iconSize
        color: button.selected ? AppTheme.primary : AppTheme.onSurfaceVariant
    }
    ToolTip.visible: tip.length > 0 && hovered
    ToolTip.text: tip
    ToolTip.delay: 400
}
