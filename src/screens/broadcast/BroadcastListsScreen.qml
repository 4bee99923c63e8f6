import QtQuick
import QtQuick.Controls
import Kova

// The broadcast lists ("/broadcasts"): the lists page, with the compose page of a list
// pushed over it, and the new-list page pushed over it and replaced by the new list's
// compose page once the list exists. A send closes the compose page.
RoutedScreen {
    id: screen
    objectName: "broadcastListsScreen"

    function openList(listId) {
        pages.push(composePage, { listId: listId })
    }
    function createList() {
        pages.push(createPage)
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    StackView {
        id: pages
        objectName: "broadcastPages"
        anchors.fill: parent
        initialItem: listsPage
    }

    Component {
        id: listsPage
        BroadcastListsPage {
            onOpen: (listId) => screen.openList(listId)
            onCreate: screen.createList()
        }
    }
    Component {
        id: createPage
        CreateBroadcastListScreen {
            onBack: pages.pop()
            onCreated: (listId) => pages.replace(composePage, { listId: listId })
        }
    }
    Component {
        id: composePage
        BroadcastComposeScreen {
            onBack: pages.pop()
            onSent: if (pages.depth > 1) pages.pop()
        }
    }
}
