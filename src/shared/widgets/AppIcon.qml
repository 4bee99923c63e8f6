import QtQuick
import Kova

// One glyph of the bundled icon font. `glyph` is the icon's code point, for example
// "\ue0cb" (chat bubble outline). The font is registered once at start-up (loadAppFonts).
Text {
    id: icon
    property string glyph: ""
    property real size: 24

    text: glyph
    font.family: "Material Icons"
    font.pixelSize: size
    color: AppTheme.onSurface
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
    textFormat: Text.PlainText
}
