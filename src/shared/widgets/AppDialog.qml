import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kova

// The application's dialog: modal, centred over the window, on a panel of its own. The
// style's dialog draws its panel through a shader effect, which a window drawn by the
// software renderer (and every offscreen render) cannot draw: the title and the text then
// stood on the page beneath, and only the button row, which has a background of its own,
// had a panel. This panel is a plain rectangle that every renderer draws. A button row
// lies on it without a background of its own (`background: null`).
//   AppDialog { objectName: "signOutDialog"; header: ...; contentItem: ...; footer: DialogButtonBox { background: null; ... } }
Dialog {
    id: dialog
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Laid over the window, outside the root view: the theme is set here again.
    Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary

    background: Rectangle {
        objectName: "appDialogPanel"
        color: AppTheme.surface
        radius: 20
        border.color: AppTheme.outline
        border.width: AppTheme.isDark ? 1 : 0
    }

    // The title, when the dialog has one and no header of its own (the style's title has a
    // panel of its own, square on the rounded one).
    header: Label {
        text: dialog.title
        visible: dialog.title.length > 0
        padding: 24
        bottomPadding: 0
        elide: Label.ElideRight
        textFormat: Text.PlainText
        color: AppTheme.onSurface
        font.family: AppTheme.title.family
        font.pixelSize: AppTheme.title.pixelSize
        font.weight: Font.Bold
    }
}
