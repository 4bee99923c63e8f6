import QtQuick
import Kova

// One glyph of the bundled icon font. `glyph` is the icon's code point, for example
// "\ue0cb" (chat bubble outline).
Text {
    id: icon
    property string glyph: ""
    property real size: 24

    FontLoader {
        id: iconFont
        source: "qrc:/qt/qml/Kova/assets/fonts/MaterialIcons-Regular.ttf"
    }

    text: glyph
    font.family: iconFont.name
    font.pixelSize: size
    color: AppTheme.onSurface
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
    textFormat: Text.PlainText
}
