import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Kova

// One conversation: the app bar (title, presence line, call buttons; the selection bar in
// selection mode), the history from the newest message at the bottom upwards, and the
// composer. The screen stays when another conversation is opened in its place.
RoutedScreen {
    id: screen
    objectName: "chatScreen"

    readonly property alias viewModel: vm
    readonly property alias history: history
    readonly property alias bodyHost: bodyHost
    readonly property bool desktop: Breakpoints.isDesktop(Window.width > 0 ? Window.width : width)

    AppIcons { id: icons }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    ChatScreenViewModel {
        id: vm
        conversationId: screen.routeArguments.conversationId || 0
        peer: screen.routeArguments.peer || ""
        onSnackBar: text => screen.showSnack(text)
        onInviteAsked: username => inviteDialog.ask(username)
        onInviteSent: screen.showSnack(AppLocalizations.chatInviteSent)
        onRevealRow: (row, alignment, duration) => screen.revealRow(row, alignment, duration)
        onScrollToNewest: duration => screen.scrollToNewest(duration)
        onImagesRequested: (urls, index, captions, title) => bodyHost.viewers.openImages(urls, index, captions, title)
        onNavigateRequested: (location, extra, replace) => {
            if (!screen.navigation)
                return
            if (replace)
                screen.navigation.go(location, extra)
            else
                screen.navigation.push(location, extra)
        }
    }

    Component.onCompleted: {
        Qt.callLater(vm.screenShown)
        Qt.callLater(screen.showArrivalNotice)
    }
    // The navigation that opened this chat may bring a notice for it (the summary of a
    // forward that opened its target): shown once, as the chat appears.
    onRouteArgumentsChanged: Qt.callLater(screen.showArrivalNotice)

    function showArrivalNotice() {
        const notice = screen.routeArguments.notice
        if (notice)
            screen.showSnack(String(notice))
    }

    function showSnack(text) {
        bodyHost.showNotice(text)
    }

    function replyTo(key) {
        vm.replyToKey(key)
        Qt.callLater(() => composer.textField.forceActiveFocus())
    }

    // `pointer`: where the press was, in window coordinates.
    function openActions(key, anchorItem, pointer) {
        messageActions.openFor(key, anchorItem, pointer)
    }

    // The view's distance to the newest message (at the bottom) and to the oldest loaded one.
    function distanceFromNewest() {
        return history.originY + history.contentHeight - history.contentY - history.height
    }
    function distanceFromOldest() {
        return history.contentY - history.originY
    }

    // Scrolls so that `row` stands at the middle; far targets are placed at once, near
    // ones glide there.
    function revealRow(row, alignment, duration) {
        if (row < 0 || row >= history.count)
            return
        scroller.stop()
        const before = history.contentY
        history.positionViewAtIndex(row, ListView.Center)
        const target = history.contentY
        if (Math.abs(target - before) > history.height * 3)
            return
        history.contentY = before
        scroller.toNewest = false
        scroller.duration = duration
        scroller.to = target
        scroller.start()
    }

    function scrollToNewest(duration) {
        scroller.stop()
        const before = history.contentY
        history.positionViewAtBeginning()
        const target = history.contentY
        if (Math.abs(target - before) > history.height * 3)
            return
        history.contentY = before
        scroller.toNewest = true
        scroller.duration = duration
        scroller.to = target
        scroller.start()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The app bar, or the selection bar in selection mode.
        Rectangle {
            id: appBar
            objectName: "chatAppBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 60
            color: AppTheme.surface

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 4
                visible: !vm.selection.selectionMode

                ToolButton {
                    objectName: "chatBack"
                    visible: !screen.desktop
                    implicitWidth: 40
                    implicitHeight: 40
                    ToolTip.visible: hovered
                    ToolTip.text: AppLocalizations.chatBack
                    contentItem: AppIcon { glyph: "\ue5c4"; size: 24; color: AppTheme.onSurface } // arrow back
                    onClicked: if (screen.navigation) screen.navigation.pop()
                }

                Item {
                    id: titleArea
                    objectName: "chatTitle"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.leftMargin: screen.desktop ? 8 : 0

                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        spacing: 10
                        Avatar {
                            anchors.verticalCenter: parent.verticalCenter
                            name: vm.header.title
                            imageUrl: vm.header.avatarUrl
                            size: AvatarSize.Small
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 42
                            Text {
                                objectName: "chatTitleText"
                                width: parent.width
                                text: vm.header.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: AppTheme.title.family
                                font.pixelSize: AppTheme.title.pixelSize
                                font.weight: Font.DemiBold
                                color: AppTheme.onSurface
                            }
                            PresencaSubtitulo {
                                width: parent.width
                                username: vm.header.presenceUsername
                            }
                        }
                    }
                    TapHandler {
                        enabled: vm.header.titleLocation !== ""
                        onTapped: if (screen.navigation) screen.navigation.push(vm.header.titleLocation)
                    }
                }

                ToolButton {
                    objectName: "voiceCall"
                    visible: vm.header.showCallButtons
                    implicitWidth: 40
                    implicitHeight: 40
                    ToolTip.visible: hovered
                    ToolTip.text: AppLocalizations.chatVoiceCall
                    contentItem: AppIcon { glyph: "\ue0b0"; size: 22; color: AppTheme.onSurface }
                    onClicked: vm.header.startCall("voice")
                }
                ToolButton {
                    objectName: "videoCall"
                    visible: vm.header.showCallButtons
                    implicitWidth: 40
                    implicitHeight: 40
                    ToolTip.visible: hovered
                    ToolTip.text: AppLocalizations.chatVideoCall
                    contentItem: AppIcon { glyph: "\ue04b"; size: 24; color: AppTheme.onSurface }
                    onClicked: vm.header.startCall("video")
                }
            }

            RowLayout {
                objectName: "selectionBar"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 8
                visible: vm.selection.selectionMode

                ToolButton {
                    objectName: "selectionCancel"
                    implicitWidth: 40
                    implicitHeight: 40
                    ToolTip.visible: hovered
                    ToolTip.text: AppLocalizations.chatSelectionCancel
                    contentItem: AppIcon { glyph: "\ue5cd"; size: 24; color: AppTheme.onSurface } // close
                    onClicked: vm.selection.exitSelection()
                }
                Text {
                    objectName: "selectionTitle"
                    Layout.fillWidth: true
                    text: AppLocalizations.chatSelectionTitle(vm.selection.selectedCount)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.title.family
                    font.pixelSize: AppTheme.title.pixelSize
                    font.weight: Font.DemiBold
                    color: AppTheme.onSurface
                }
                ToolButton {
                    objectName: "selectionForward"
                    enabled: vm.selection.selectedCount > 0
                    implicitWidth: 40
                    implicitHeight: 40
                    ToolTip.visible: hovered
                    ToolTip.text: AppLocalizations.chatForward
                    contentItem: AppIcon {
                        glyph: "\ue163" // send
                        size: 22
                        color: AppTheme.onSurface
                        opacity: parent.enabled ? 1 : 0.38
                    }
                    onClicked: messageActions.forwardMessages(vm.selection.selectedKeys())
                }
            }

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: AppTheme.surfaceContainerHighest
            }
        }

        // The history.
        Item {
            id: historyArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            ListView {
                id: history
                objectName: "chatHistory"
                anchors.fill: parent
                model: vm.timeline
                verticalLayoutDirection: ListView.BottomToTop
                cacheBuffer: 600
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: HistoryRow { chat: screen }

                property bool nearNewest: true
                // A reply bar, the mention list or a taller composer takes room from the
                // history: a reader at the newest message keeps seeing it.
                onHeightChanged: {
                    if (scroller.running ? !scroller.toNewest : !nearNewest)
                        return
                    scroller.stop()
                    positionViewAtBeginning()
                }
                onContentYChanged: {
                    const near = screen.distanceFromNewest() < 120
                    if (near !== nearNewest) {
                        nearNewest = near
                        vm.viewport.setNearBottom(near)
                    }
                    if (contentHeight > height && screen.distanceFromOldest() < 240)
                        vm.viewport.nearTop()
                }
                onCountChanged: {
                    if (vm.viewport.maybeAutoScroll(count, nearNewest))
                        Qt.callLater(() => screen.scrollToNewest(220))
                }
            }

            NumberAnimation {
                id: scroller
                objectName: "historyScroller"
                property bool toNewest: false
                target: history
                property: "contentY"
                easing.type: Easing.OutCubic
            }

            BusyRing {
                objectName: "historyLoading"
                anchors.centerIn: parent
                size: 32
                color: AppTheme.primary
                visible: history.count === 0 && (vm.timeline.loading || vm.fetch.hydrating)
            }

            EmptyState {
                objectName: "historyError"
                anchors.centerIn: parent
                visible: history.count === 0 && vm.timeline.error !== ""
                icon: icons.errorOutline
                title: AppLocalizations.chatHistoryLoadFailed
                subtitle: vm.timeline.error
                actionLabel: AppLocalizations.chatHistoryRetry
                actionEnabled: true
                onAction: vm.fetch.reloadHistory()
            }

            EmptyState {
                objectName: "historyEmpty"
                anchors.centerIn: parent
                visible: history.count === 0 && !vm.timeline.loading && !vm.fetch.hydrating && vm.timeline.error === ""
                icon: icons.forum
                title: AppLocalizations.chatEmptyTitle
                subtitle: AppLocalizations.chatEmptySubtitle
            }

            MentionJumpButton {
                visible: vm.viewport.mentionButtonVisible && history.count > 0
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                onTapped: {
                    const row = vm.viewport.visitLatestMention()
                    if (row >= 0)
                        screen.revealRow(row, 0.3, 300)
                    else
                        screen.scrollToNewest(300)
                }
            }

            // The viewers and the snack bar of the bodies, and the screen's own notices.
            MessageBodyHost {
                id: bodyHost
                anchors.fill: parent
                z: 100
                imageTitle: vm.header.title
                // A tapped picture opens the gallery of the history's pictures at that one.
                openGallery: (messageKey, url, caption) => vm.openPicture(messageKey, url, caption)
            }
        }

        ChatComposer {
            id: composer
            Layout.fillWidth: true
            conversationId: vm.conversationId
            mentionCandidates: vm.names.mentionCandidates
            senderNames: vm.names.senderNames
            replyOrigin: vm.quotes.replyOrigin
            onAttachRequested: attachments.showAttachMenu()
        }
    }

    MessageActions {
        id: messageActions
        objectName: "messageActions"
        controller: vm.controller
        anchorRoot: screen
        onReplyRequested: key => screen.replyTo(key)
        onSelectRequested: key => vm.selection.selectKey(key)
        onForwardFinished: vm.selection.exitSelection()
        onNotice: text => screen.showSnack(text)
    }

    ChatAttachments {
        id: attachments
        objectName: "chatAttachments"
        conversationId: vm.conversationId
        isDesktop: screen.desktop
    }

    // Asked after a tap on the mention of someone who is not a contact: only "Enviar
    // convite" sends the invitation; closing the dialog any other way counts as no.
    AppDialog {
        id: inviteDialog
        objectName: "mentionInviteDialog"
        property string username: ""
        function ask(name) {
            username = name
            open()
        }
        width: Math.min(400, screen.width - 48)
        header: Label {
            objectName: "mentionInviteTitle"
            padding: 24
            bottomPadding: 0
            text: inviteDialog.username
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppTheme.onSurface
            font.family: AppTheme.title.family
            font.pixelSize: AppTheme.title.pixelSize
            font.weight: Font.DemiBold
        }
        Label {
            objectName: "mentionInviteText"
            width: parent.width
            text: AppLocalizations.chatInviteText(inviteDialog.username)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.onSurface
            font: AppTheme.body
        }
        footer: DialogButtonBox {
            background: null
            Button {
                objectName: "mentionInviteNotNow"
                text: AppLocalizations.chatInviteNotNow
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "mentionInviteSend"
                text: AppLocalizations.chatInviteSend
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: vm.inviteContact(username)
    }
}
