import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kova

// The actions on the messages of one open conversation. The chat screen makes one:
//   MessageActions { id: messageActions; objectName: "messageActions"; controller: <the
//                    screen's ChatController>; anchorRoot: <the screen item> }
// and calls `openFor(key, anchorItem[, pointer])` when a bubble's menu is asked for (the
// pointer in window coordinates when known) and `forwardMessages(keys)` from the selection
// bar. It opens the action panel (a card beside the pointer on a desktop-wide window, a
// bottom sheet otherwise), the information sheet, the emoji picker, the recipients sheet
// and the forward's progress, and runs every action through its view-model. The screen
// follows `replyRequested` (focus the composer), `selectRequested` (selection mode with
// that message), `forwardFinished` (leave selection mode) and `notice` (a text for the
// screen's snack bar: "Texto copiado", a failed resend, the forward's summary). A forward
// that opens its target's chat hands its summary to that chat instead, with the navigation.
Item {
    id: actions
    property QtObject controller: null
    property Item anchorRoot: null
    // The keys of a forward under way; the screen's selection leaves when it ends.
    property var pendingForwardIds: []

    signal replyRequested(string key)
    signal selectRequested(string key)
    signal forwardFinished(string summary)
    signal notice(string text)
    // A conversation the actions open ("/chat/<id>"): a private reply, a forward's target.
    signal openConversation(var conversationId)

    // Opens the conversation's chat over this one; `notice`, when given, is shown by the chat
    // that opens. False when there is no navigation to open it (this chat stays shown).
    function navigateTo(conversationId, notice) {
        actions.openConversation(conversationId)
        const navigation = actions.anchorRoot ? actions.anchorRoot.navigation : null
        if (!navigation)
            return false
        if (notice)
            navigation.push("/chat/" + conversationId, notice)
        else
            navigation.push("/chat/" + conversationId)
        return true
    }

    readonly property real hostWidth: Overlay.overlay ? Overlay.overlay.width : (anchorRoot ? anchorRoot.width : 0)
    readonly property real hostHeight: Overlay.overlay ? Overlay.overlay.height : (anchorRoot ? anchorRoot.height : 0)
    readonly property bool desktop: Breakpoints.isDesktop(hostWidth)
    property point pendingPointer: Qt.point(0, 0)
    // The recipients sheet while it is open (null otherwise).
    readonly property Item recipientsView: recipientsSheet.loadedContent

    function openFor(messageKey, anchorItem, pointer) {
        if (pointer !== undefined && pointer !== null) {
            pendingPointer = Qt.point(pointer.x, pointer.y)
        } else if (anchorItem) {
            const p = anchorItem.mapToItem(null, anchorItem.width / 2, anchorItem.height)
            pendingPointer = Qt.point(p.x, p.y)
        } else {
            pendingPointer = Qt.point(hostWidth / 2, hostHeight / 2)
        }
        vm.load(messageKey)
    }

    function forwardMessages(keys) {
        const ids = []
        for (let i = 0; i < keys.length; ++i) {
            const key = String(keys[i])
            if (key.startsWith("msg-id-")) {
                const id = parseInt(key.substring(7))
                if (id > 0 && ids.indexOf(id) < 0)
                    ids.push(id)
            }
        }
        if (ids.length === 0)
            return
        pendingForwardIds = ids
        recipientsSheet.open()
    }

    // The information sheet of a message the server knows (nothing for a local one).
    function showInfo(messageId) {
        if (messageId > 0) {
            infoSheet.messageId = messageId
            infoSheet.open()
        }
    }

    function closePanel() {
        popover.close()
        panelSheet.close()
    }

    // Every action closes the panel first, then runs.
    function choose(run) {
        closePanel()
        Qt.callLater(run)
    }

    function runTile(key) {
        const messageKey = vm.messageKey
        switch (key) {
        case "tentar_novamente": vm.retry(); break
        case "descartar": vm.discard(); break
        case "responder": vm.reply(); break
        case "responder_particular": vm.replyPrivately(); break
        case "copiar": vm.copy(); break
        case "dados": actions.showInfo(vm.messageId); break
        case "encaminhar": actions.selectRequested(messageKey); break
        case "favoritar": vm.toggleFavorite(); break
        }
    }

    MessageActionsViewModel {
        id: vm
        controller: actions.controller
        onLoaded: {
            if (actions.desktop) {
                const place = vm.placement(actions.pendingPointer.x, actions.pendingPointer.y,
                                           actions.hostWidth, actions.hostHeight, 0)
                popover.x = place.x
                popover.y = place.y
                popover.maxHeight = place.maxHeight
                popover.open()
            } else {
                panelSheet.open()
            }
        }
        onNotice: text => actions.notice(text)
        onReplyStarted: key => actions.replyRequested(key)
        onOpenChatRequested: id => actions.navigateTo(id)
    }

    Component {
        id: panelComponent
        MessageActionPanel {
            reactions: vm.quickReactions
            myReaction: vm.myReaction
            isFavorite: vm.isFavorite
            tiles: vm.tiles
            onReactionChosen: emoji => actions.choose(() => vm.react(emoji))
            onMoreChosen: actions.choose(() => emojiPanel.showEmojiPickerPanel(true))
            onTileChosen: key => actions.choose(() => actions.runTile(key))
        }
    }

    // Desktop: a card beside the pointer; a click outside closes it.
    Popup {
        id: popover
        objectName: "messageActions.popover"
        property real maxHeight: 340
        Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
        Material.accent: AppTheme.primary
        parent: Overlay.overlay
        modal: true
        dim: false
        focus: true
        padding: 0
        width: 300
        height: Math.min(maxHeight, popoverFlick.contentHeight)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Overlay.modal: Rectangle {
            color: "transparent"
            Accessible.name: "Fechar menu da mensagem"
        }
        background: Rectangle {
            radius: 16
            color: AppTheme.surfaceContainer
            border.color: AppTheme.divider
            border.width: 1
            Rectangle {
                z: -1
                anchors.fill: parent
                anchors.topMargin: 3
                anchors.leftMargin: -1
                anchors.rightMargin: -1
                anchors.bottomMargin: -5
                radius: 18
                color: Qt.rgba(0, 0, 0, AppTheme.isDark ? 0.45 : 0.16)
            }
        }
        contentItem: Flickable {
            id: popoverFlick
            clip: true
            contentHeight: popoverPanel.item ? popoverPanel.item.implicitHeight + 8 : 0
            boundsBehavior: Flickable.StopAtBounds
            Loader {
                id: popoverPanel
                y: 4
                width: popoverFlick.width
                active: popover.visible
                sourceComponent: panelComponent
                onLoaded: item.compact = true
            }
        }
    }

    // Narrow: a bottom sheet.
    ActionBottomSheet {
        id: panelSheet
        objectName: "messageActions.sheet"
        sheetContent: Flickable {
            clip: true
            implicitHeight: sheetPanel.item ? sheetPanel.item.implicitHeight + 8 : 0
            contentHeight: implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            Loader {
                id: sheetPanel
                width: parent.width
                sourceComponent: panelComponent
                onLoaded: item.compact = false
            }
        }
    }

    EmojiPickerPanel {
        id: emojiPanel
        onSelected: emoji => vm.react(emoji)
    }

    ActionBottomSheet {
        id: infoSheet
        objectName: "messageActions.infoSheet"
        property var messageId: 0
        fraction: 0.6
        minFraction: 0.3
        maxFraction: 0.9
        sheetContent: MessageInfoSheet { messageId: infoSheet.messageId }
    }

    ActionBottomSheet {
        id: recipientsSheet
        objectName: "messageActions.recipientsSheet"
        fraction: 0.6
        minFraction: 0.4
        maxFraction: 0.92
        sheetContent: RecipientsSheet {
            mode: "forward"
            onConfirmed: (receivers, groupIds) => {
                recipientsSheet.close()
                actions.startForward(receivers, groupIds)
            }
        }
    }

    function startForward(receivers, groupIds) {
        if (runner.run(actions.pendingForwardIds, receivers, groupIds))
            progress.open()
    }

    ForwardRunner {
        id: runner
        onFinished: (summary, openConversationId) => {
            progress.close()
            actions.pendingForwardIds = []
            actions.forwardFinished(summary)
            // The summary is read on the chat shown next: the target's when it opens.
            const current = actions.controller ? Number(actions.controller.conversationId) : 0
            const opensTarget = openConversationId !== 0 && openConversationId !== current
            if (!opensTarget || !actions.navigateTo(openConversationId, summary))
                actions.notice(summary)
        }
    }

    // The forward's progress: it cannot be dismissed.
    Popup {
        id: progress
        objectName: "messageActions.forwardProgress"
        parent: Overlay.overlay
        modal: true
        dim: true
        closePolicy: Popup.NoAutoClose
        x: (actions.hostWidth - width) / 2
        y: (actions.hostHeight - height) / 2
        width: 96
        height: 96
        background: Rectangle { radius: 16; color: AppTheme.surfaceContainer }
        contentItem: Item {
            BusyIndicator { anchors.centerIn: parent; running: progress.visible }
        }
    }
}
