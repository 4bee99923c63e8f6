import QtQuick
import Kova

// The page of "/": on a desktop window the sidebar already lists the conversations, so the
// main pane shows the empty chat pane; on a narrow window the page is the list itself.
RoutedScreen {
    id: home
    objectName: "conversationsHomePane"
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
