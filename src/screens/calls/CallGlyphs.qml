import QtQml

// The icon font's glyphs of the call screens.
QtObject {
    readonly property string call: "\ue0b0"
    readonly property string callEnd: "\ue0b1"
    readonly property string callMade: "\ue0b2"
    readonly property string callMissed: "\ue0b4"
    readonly property string callReceived: "\ue0b5"
    readonly property string message: "\ue0c9"
    readonly property string reply: "\ue15e"
    readonly property string edit: "\ue3c9"
    readonly property string mic: "\ue029"
    readonly property string micOff: "\ue02b"
    readonly property string videocam: "\ue04b"
    readonly property string videocamOff: "\ue04c"
    readonly property string switchCamera: "\ue41e"
    readonly property string personAdd: "\ue7fe"
    readonly property string volumeUp: "\ue050"
    readonly property string volumeOff: "\ue04f"
    readonly property string stopCircle: "\ue047"
    readonly property string recordDot: "\ue837"
    readonly property string search: "\ue8b6"
    readonly property string close: "\ue5cd"
    readonly property string chevronRight: "\ue5cc"
    readonly property string error: "\ue000"
}
