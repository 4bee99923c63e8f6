import QtQuick
import Kova

// The options of a conversation row, for the conversation list and the archived screen:
// the row's menu, its custom-lists menu and the dialog that names a new list, each made
// the first time it opens. `newListNamed` hands the name on with the conversation the list
// was asked for (0 when none).
Item {
    id: menus
    required property ConversationListViewModel listViewModel
    signal newListNamed(var forConversation, string name)

    function openRowMenu(conversationId, anchor) {
        const menu = tileMenu.made()
        tileMenu.conversationId = conversationId
        menu.anchor = anchor
        menu.entries = listViewModel.sheetEntries(conversationId)
        menu.open()
    }
    function openListsMenu(conversationId, anchor) {
        const menu = listsMenu.made()
        listsMenu.conversationId = conversationId
        menu.anchor = anchor
        menu.entries = listViewModel.listsMenuPopup(conversationId)
        menu.open()
    }
    function askNewList(forConversation) {
        const dialog = newListDialog.made()
        newListDialog.forConversation = forConversation
        dialog.open()
    }

    OnDemand {
        id: tileMenu
        property var conversationId: 0
        source: "ListMenuPopup.qml"
        onLoaded: {
            item.objectName = "tileMenu"
            item.chosen.connect(value => {
                if (value === "listas")
                    menus.openListsMenu(tileMenu.conversationId, tileMenu.item.anchor)
                else
                    menus.listViewModel.runAction(tileMenu.conversationId, value)
            })
        }
    }
    OnDemand {
        id: listsMenu
        property var conversationId: 0
        source: "ListMenuPopup.qml"
        onLoaded: {
            item.objectName = "listsMenu"
            item.chosen.connect(value => {
                if (value === "action:newList") {
                    menus.askNewList(listsMenu.conversationId)
                    return
                }
                const parts = value.split(":")
                menus.listViewModel.toggleList(listsMenu.conversationId, Number(parts[1]), parts[2] !== "1")
            })
        }
    }
    OnDemand {
        id: newListDialog
        property var forConversation: 0
        source: "NewListDialog.qml"
        onLoaded: item.named.connect(name => menus.newListNamed(newListDialog.forConversation, name))
    }
}
