import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kova

// The application's pop-up menu, on a panel that every renderer draws (the style's panel is
// a shader effect, which the software renderer leaves out, so the entries stood on the
// page beneath). Used like a Menu:
//   AppMenu { MenuItem { text: "Copiar imagem" } }
Menu {
    Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    background: Rectangle {
        objectName: "appMenuPanel"
        implicitWidth: 200
        implicitHeight: 48
        radius: 12
        color: AppTheme.surfaceContainer
        border.color: AppTheme.divider
        border.width: 1
    }
}
