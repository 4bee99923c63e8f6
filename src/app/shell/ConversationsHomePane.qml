import QtQuick
import Kova

// The page of "/": on a desktop window the sidebar already lists the conversations, so the
// main pane shows the empty chat pane; on a narrow window the page is the list itself.
Item {
    id: home
    objectName: "conversationsHomePane"
    property string routeKey: ""
    property var routeArguments: ({})
    property string routeLocation: ""
    property var navigation: null
    readonly property bool desktop: Breakpoints.isDesktop(Window.width)

    Loader {
        anchors.fill: parent
        sourceComponent: home.desktop ? emptyPane : conversationList
    }
    Component {
        id: emptyPane
        EmptyChatPane {}
    }
    Component {
        id: conversationList
        ConversationsListSlot { navigation: home.navigation }
    }
}
