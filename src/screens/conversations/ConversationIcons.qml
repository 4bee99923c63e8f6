import QtQuick

// The glyphs of the conversation list, by the names its view-model gives.
QtObject {
    readonly property string markEmailRead: "\uf18c"
    readonly property string markEmailUnread: "\uf18a"
    readonly property string archive: "\ue149"
    readonly property string unarchive: "\ue169"
    readonly property string pin: "\uf10d"
    readonly property string pinOutline: "\uf10d"
    readonly property string star: "\ue838"
    readonly property string starBorder: "\ue83a"
    readonly property string notificationsActive: "\ue7f7"
    readonly property string notificationsOff: "\ue7f6"
    readonly property string playlistAddCheck: "\ue065"
    readonly property string playlistAdd: "\ue03b"
    readonly property string playlistRemove: "\ueb80"
    readonly property string expandMore: "\ue5cf"
    readonly property string arrowDown: "\ue313"
    readonly property string folder: "\ue2c7"
    readonly property string add: "\ue145"
    readonly property string check: "\ue5ca"
    readonly property string deleteOutline: "\ue92e"
    readonly property string searchOff: "\uea76"
    readonly property string search: "\ue8b6"
    readonly property string close: "\ue5cd"
    readonly property string checkBox: "\ue834"
    readonly property string checkBoxBlank: "\ue835"
    readonly property string chatBubbleOutline: "\ue0cb"
    readonly property string errorOutline: "\ue001"
    readonly property string refresh: "\ue5d5"
    readonly property string arrowBack: "\ue5c4"

}
