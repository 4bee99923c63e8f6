import QtQuick
import QtQuick.Controls
import Kova

// The messages the user marked as favourites in one conversation: a group (argument
// `conversationId`) or a direct conversation (`peer`, which wins). Read-only: the bubbles
// open no menu, while what a body does on its own works as in the chat (pictures, files,
// reports and videos open in the viewers, notices show in the snack bar). Pulling the list
// down loads it again. The page that opens it draws the bar with `pageTitle`.
RoutedScreen {
    id: screen
    objectName: "favoritesScreen"
    readonly property string pageTitle: vm.appBarTitle

    AppIcons { id: icons }

    FavoritesViewModel {
        id: vm
        conversationId: screen.routeArguments.conversationId !== undefined ? Number(screen.routeArguments.conversationId) : 0
        peer: screen.routeArguments.peer !== undefined ? String(screen.routeArguments.peer) : ""
        title: screen.routeArguments.title !== undefined ? String(screen.routeArguments.title) : ""
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    BusyIndicator {
        objectName: "favorites.loading"
        anchors.centerIn: parent
        running: vm.state === "loading"
        visible: running
    }

    EmptyState {
        objectName: "favorites.failed"
        anchors.fill: parent
        visible: vm.state === "failed"
        icon: icons.errorOutline
        title: "Falha ao carregar favoritas."
        subtitle: vm.errorText
    }

    EmptyState {
        objectName: "favorites.empty"
        anchors.fill: parent
        visible: vm.state === "empty"
        icon: "\ue83a"
        title: "Nenhuma mensagem favorita"
        subtitle: "Marque uma mensagem como favorita pelo menu da mensagem para vê-la aqui."
    }

    ListView {
        id: list
        objectName: "favorites.list"
        anchors.fill: parent
        visible: vm.state === "list"
        model: vm.messages
        spacing: 4
        topMargin: 8
        bottomMargin: 8
        // Pull to refresh: a pull past the top by more than 64 px loads again.
        onDragEnded: if (contentY < originY - topMargin - 64) vm.reload()
        header: Item {
            width: ListView.view.width
            height: list.contentY < list.originY - list.topMargin ? Math.min(48, -(list.contentY - list.originY + list.topMargin)) : 0
            BusyIndicator {
                anchors.centerIn: parent
                width: 28
                height: 28
                visible: parent.height > 20
                running: visible
            }
        }
        delegate: MessageBubble {
            id: bubble
            required property var modelData
            width: ListView.view.width
            messageId: modelData.messageId
            sender: modelData.sender
            msgType: modelData.msgType
            timestamp: modelData.timestamp
            status: modelData.status
            isRead: modelData.isRead
            audioPlayed: modelData.audioPlayed
            isFavorite: modelData.isFavorite
            editedFromId: modelData.editedFromId
            forwardedFrom: modelData.forwardedFrom
            forwardedFromDisplayName: modelData.forwardedFromDisplayName
            clientNonce: modelData.clientNonce
            isMine: modelData.isMine
            startsRun: true

            MessageBody {
                messageId: bubble.modelData.messageId
                msgType: bubble.modelData.msgType
                body: bubble.modelData.body
                caption: bubble.modelData.caption
                fileName: bubble.modelData.fileName
                fileMime: bubble.modelData.fileMime
                fileSize: bubble.modelData.fileSize
                localPath: bubble.modelData.localPath
                linkPreview: bubble.modelData.linkPreview
                integrationPayload: bubble.modelData.integrationPayload
                status: bubble.status
                sender: bubble.sender
                outgoing: bubble.isMine
                conversationId: bubble.modelData.conversationId
                audioDuration: bubble.modelData.audioDuration
                audioPlayed: bubble.modelData.audioPlayed
                chatTitle: vm.title
                maxWidth: bubble.bodyMaxWidth
                foreground: bubble.foreground
                backdrop: bubble.fill
                host: bodyHost
                videoPlayerEnabled: true
            }
        }
    }

    MessageBodyHost {
        id: bodyHost
        anchors.fill: parent
        imageTitle: vm.title
    }
}
