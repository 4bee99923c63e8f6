import QtQuick
import Kova

// One row of a chat's history: the day separator above the first message of a day, the
// unread divider above the first unread message, then the message itself as a bubble, a
// call-log line or a membership line. The roles come from the TimelineModel; what the row
// needs from the screen comes from `chat` (the ChatScreen) and its view-model.
Column {
    id: row

    required property int index
    required property var messageId
    required property string sender
    required property string body
    required property string msgType
    required property var timestamp
    required property string status
    required property bool isRead
    required property var fileName
    required property var fileMime
    required property var fileSize
    required property bool audioPlayed
    required property var audioDuration
    required property var caption
    required property var replyToId
    required property var forwardedFrom
    required property string clientNonce
    required property var myReaction
    required property bool isFavorite
    required property var editedFromId
    required property var localPath
    required property var integrationPayload
    required property var reactions
    required property bool replyMissing
    required property var replySourceConversationId
    required property var forwardedFromDisplayName
    required property string messageKey
    required property var linkPreview
    required property bool startsRun
    required property bool startsDay

    property var chat: null
    readonly property var vm: chat ? chat.viewModel : null
    readonly property bool confirmed: messageId !== null && messageId !== undefined && messageId >= 1
    readonly property bool isMine: vm !== null && vm.me !== "" && sender === vm.me
    // The name above someone else's message, also the voice player's line: asked for once.
    readonly property string senderName: isMine || !vm ? "" : vm.names.senderName(sender, vm.names.namesRevision)
    readonly property var line: vm ? vm.systemLine(sender, body) : ({kind: ""})
    readonly property bool selecting: vm !== null && vm.selection.selectionMode

    objectName: "historyRow:" + messageKey
    width: ListView.view ? ListView.view.width : 0

    // The list reuses its rows: one that takes another message starts that message afresh.
    // (The bodies' own state follows the message id.)
    ListView.onReused: bubble.settle()

    Loader {
        active: row.startsDay && row.timestamp !== undefined
        visible: active
        width: row.width
        sourceComponent: DateSeparator { date: row.timestamp }
    }

    Loader {
        active: row.vm !== null && row.confirmed && row.vm.viewport.unreadAnchorId === row.messageId
        visible: active
        width: row.width
        sourceComponent: UnreadDivider { text: AppLocalizations.chatUnreadDivider(row.vm.viewport.initialUnread) }
    }

    Loader {
        active: row.line.kind === "call"
        visible: active
        width: row.width
        sourceComponent: CallLogBubble { info: row.line; timestamp: row.timestamp }
    }

    Loader {
        active: row.line.kind === "chip"
        visible: active
        width: row.width
        sourceComponent: SystemChipBubble { text: row.line.text; timestamp: row.timestamp }
    }

    MessageBubble {
        id: bubble
        visible: row.line.kind === ""
        height: visible ? implicitHeight : 0
        width: row.width
        objectName: "bubble:" + row.messageKey
        messageId: row.messageId
        sender: row.sender
        msgType: row.msgType
        timestamp: row.timestamp === undefined ? new Date(0) : row.timestamp
        status: row.status
        isRead: row.isRead
        audioPlayed: row.audioPlayed
        isFavorite: row.isFavorite
        editedFromId: row.editedFromId === undefined ? null : row.editedFromId
        forwardedFrom: row.forwardedFrom || ""
        forwardedFromDisplayName: row.forwardedFromDisplayName || ""
        clientNonce: row.clientNonce
        isMine: row.isMine
        startsRun: row.startsRun
        senderName: row.senderName
        selectionMode: row.selecting
        selected: row.selecting && row.confirmed && row.vm.selection.selectedIds.indexOf(row.messageId) >= 0
        highlighted: row.vm !== null && row.confirmed && row.vm.viewport.highlightId === row.messageId
        longPressEnabled: !row.selecting && (row.confirmed || row.status === "failed" || row.status === "queued")
        menuEnabled: longPressEnabled
        swipeReplyEnabled: !row.selecting && row.confirmed
        retryEnabled: row.isMine && row.status === "failed"
        replyQuoteTappable: !row.selecting && row.replyToId >= 1 && !row.replyMissing

        onToggleSelected: row.vm.selection.toggleSelected(row.messageId)
        onSwipeReply: key => row.chat.replyTo(key)
        onLongPressed: position => row.chat.openActions(row.messageKey, bubble, position)
        onOpenMenu: position => row.chat.openActions(row.messageKey, bubble, position)
        onRetry: row.vm.retry(row.messageId)
        onReplyQuoteTapped: row.vm.viewport.jumpToOriginal(row.replyToId, row.replySourceConversationId || 0)

        replyQuote: Loader {
            active: row.replyToId >= 1
            visible: active
            width: parent ? parent.width : 0
            sourceComponent: ReplyQuoted {
                readonly property var shown: row.vm.quotes.quoteFor(row.replyToId, row.replyMissing,
                                                            row.replySourceConversationId || 0,
                                                            row.vm.quotes.quotesRevision)
                title: shown.title
                text: shown.text
                origin: shown.origin
                imageUrl: shown.imageUrl
            }
        }

        reactions: Loader {
            active: row.confirmed && !!row.reactions && row.reactions.length > 0
            visible: active
            width: parent ? parent.width : 0
            sourceComponent: ReactionPills {
                reactions: row.reactions
                myReaction: row.myReaction || ""
                onTapped: emoji => row.vm.react(row.messageId, emoji)
            }
        }

        MessageBody {
            messageId: row.messageId
            msgType: row.msgType
            body: row.body
            caption: row.caption
            fileName: row.fileName
            fileMime: row.fileMime
            fileSize: row.fileSize
            localPath: row.localPath
            status: row.status
            sender: row.sender
            integrationPayload: row.integrationPayload
            linkPreview: row.linkPreview
            outgoing: row.isMine
            conversationId: row.vm ? row.vm.conversationId : 0
            audioDuration: row.audioDuration
            audioPlayed: row.audioPlayed
            isDirect: row.vm !== null && row.vm.header.isDirect
            senderLabel: row.senderName
            chatTitle: row.vm ? row.vm.header.title : ""
            selectionMode: row.selecting
            mentions: row.vm ? row.vm.names.memberNames : ({})
            maxWidth: bubble.bodyMaxWidth
            foreground: bubble.foreground
            backdrop: bubble.fill
            host: row.chat ? row.chat.bodyHost : null
            messageKey: row.messageKey
            videoPlayerEnabled: true
            onMentionTapped: username => { if (row.vm) row.vm.tapMention(username, row.messageKey) }
        }
    }
}
