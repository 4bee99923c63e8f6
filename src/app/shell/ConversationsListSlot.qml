import QtQuick
import Kova

// Where the conversation list goes (the sidebar, or the narrow home page).
Loader {
    id: slot
    property var navigation: null
    source: ScreenRegistry.viewFor("ConversationsList")
    onLoaded: {
        if (item.hasOwnProperty("navigation"))
            item.navigation = slot.navigation
        if (item.hasOwnProperty("screenName"))
            item.screenName = "ConversationsList"
    }
}
