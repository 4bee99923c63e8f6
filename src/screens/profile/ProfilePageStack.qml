import QtQuick
import QtQuick.Controls
import Kova

// The stack of a profile page: the page itself at the bottom and, above it, the screens
// it opens as new pages (the shared media, the friend requests...). Back closes the top one.
StackView {
    id: stack
    property var navigation: null

    function openScreen(screenName, title, args, immediate) {
        return push(pushedPage, { screenName: screenName, title: title, arguments: args || {}, navigation: stack.navigation },
                    immediate ? StackView.Immediate : StackView.PushTransition)
    }

    Component {
        id: pushedPage
        PushedPage {
            onClosed: stack.pop()
        }
    }
}
