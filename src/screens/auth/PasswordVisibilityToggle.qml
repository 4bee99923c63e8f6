import QtQuick
import QtQuick.Controls
import Kova

// The eye button beside a password: shows or hides the characters.
ToolButton {
    id: toggle
    property bool obscured: true
    AppIcons { id: icons }
    implicitWidth: 40
    implicitHeight: 40
    contentItem: AppIcon {
        glyph: toggle.obscured ? icons.visibility : icons.visibilityOff
        size: 20
        color: AppTheme.onSurfaceVariant
        opacity: toggle.enabled ? 1 : 0.4
    }
    ToolTip.visible: hovered
    ToolTip.text: obscured ? "Mostrar senha" : "Ocultar senha"
}
