import QtQuick
import Kova

// Where the conversation list goes (the sidebar, or the narrow home page). It is built when
// there is a user to list: one is signed in, or the saved session is being restored. A start
// without a saved session leaves the shell for the sign-in screen without building it.
Loader {
    id: slot
    property var navigation: null
    source: slot.navigation && slot.navigation.userExpected ? ScreenRegistry.viewFor("ConversationsList") : ""
    onLoaded: {
        if (item.hasOwnProperty("navigation"))
            item.navigation = slot.navigation
        if (item.hasOwnProperty("screenName"))
            item.screenName = "ConversationsList"
    }
}
