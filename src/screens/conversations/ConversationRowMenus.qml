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
        menu.conversationId = conversationId
        menu.anchor = anchor
        menu.entries = listViewModel.sheetEntries(conversationId)
        menu.open()
    }
    function openListsMenu(conversationId, anchor) {
        const menu = listsMenu.made()
        menu.conversationId = conversationId
        menu.anchor = anchor
        menu.entries = listViewModel.listsMenuPopup(conversationId)
        menu.open()
    }
    function askNewList(forConversation) {
        const dialog = newListDialog.made()
        dialog.forConversation = forConversation
        dialog.open()
    }

    OnDemand {
        id: tileMenu
        sourceComponent: ListMenuPopup {
            id: menu
            objectName: "tileMenu"
            property var conversationId: 0
            onChosen: value => {
                if (value === "listas")
                    menus.openListsMenu(menu.conversationId, menu.anchor)
                else
                    menus.listViewModel.runAction(menu.conversationId, value)
            }
        }
    }
    OnDemand {
        id: listsMenu
        sourceComponent: ListMenuPopup {
            id: menu
            objectName: "listsMenu"
            property var conversationId: 0
            onChosen: value => {
                if (value === "action:newList") {
                    menus.askNewList(menu.conversationId)
                    return
                }
                const parts = value.split(":")
                menus.listViewModel.toggleList(menu.conversationId, Number(parts[1]), parts[2] !== "1")
            }
        }
    }
    OnDemand {
        id: newListDialog
        sourceComponent: NewListDialog {
            id: dialog
            property var forConversation: 0
            onNamed: name => menus.newListNamed(dialog.forConversation, name)
        }
    }
}
