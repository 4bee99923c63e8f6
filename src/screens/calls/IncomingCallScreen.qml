import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The full-window ringing page of an incoming call: who calls, voice or video, quick
// replies, and decline, message and answer.
RoutedScreen {
    id: screen
    objectName: "incomingCallScreen"

    CallGlyphs { id: glyphs }

    IncomingCallViewModel {
        id: viewModel
        callId: screen.routeArguments.callId !== undefined ? String(screen.routeArguments.callId) : ""
        extra: screen.routeArguments.extra
        onActiveCallRequested: (location, call) => { if (screen.navigation) screen.navigation.go(location, call) }
        onChatRequested: location => { if (screen.navigation) screen.navigation.go(location) }
        onCloseRequested: screen.close()
        onSnack: text => snackBar.show(text, 3000)
    }

    function close() {
        if (!navigation)
            return
        if (navigation.canPop)
            navigation.pop()
        else
            navigation.go("/")
    }

    function openReplySheet() {
        if (viewModel.handled)
            return
        replySheet.open()
    }

    Component.onCompleted: {
        if (viewModel.opensReplySheet)
            Qt.callLater(openReplySheet)
    }

    Rectangle {
        anchors.fill: parent
        color: "#0B141A"
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 0

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Kova Messenger"
            textFormat: Text.PlainText
            font: AppTheme.label
            color: Qt.rgba(1, 1, 1, 0.6)
        }
        Text {
            objectName: "incomingCallKind"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            text: viewModel.isVideo ? AppLocalizations.callIncomingVideo : AppLocalizations.callIncomingVoice
            textFormat: Text.PlainText
            font: AppTheme.body
            color: Qt.rgba(1, 1, 1, 0.8)
        }
        Item { Layout.fillHeight: true }
        Avatar {
            Layout.alignment: Qt.AlignHCenter
            name: viewModel.displayName
            imageUrl: viewModel.avatarUrl
            diameter: 132
        }
        Text {
            objectName: "incomingCallerName"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 18
            Layout.maximumWidth: screen.width - 48
            text: viewModel.displayName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            font.family: AppTheme.headline.family
            font.pixelSize: AppTheme.headline.pixelSize
            font.weight: Font.DemiBold
            color: "white"
        }
        Text {
            objectName: "incomingInvitedBy"
            visible: viewModel.invitedByName.length > 0
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            text: AppLocalizations.callRespondTo(viewModel.invitedByName)
            textFormat: Text.PlainText
            font: AppTheme.label
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        Flow {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 20
            Layout.maximumWidth: Math.min(screen.width - 48, 520)
            Layout.preferredWidth: Math.min(implicitWidth, screen.width - 48, 520)
            spacing: 8
            Repeater {
                model: viewModel.quickReplies
                delegate: Rectangle {
                    required property string modelData
                    required property int index
                    objectName: "quickReply" + index
                    width: chipText.implicitWidth + 28
                    height: 34
                    radius: 17
                    color: chipTap.pressed ? Qt.rgba(1, 1, 1, 0.22) : Qt.rgba(1, 1, 1, 0.12)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.18)
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: modelData
                        textFormat: Text.PlainText
                        font: AppTheme.bodySmall
                        color: "white"
                    }
                    MouseArea {
                        id: chipTap
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: viewModel.declineAndSend(modelData)
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: 420
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 12
            Item { Layout.fillWidth: true }
            Column {
                spacing: 8
                CallButton {
                    objectName: "incomingDecline"
                    anchors.horizontalCenter: parent.horizontalCenter
                    glyph: glyphs.callEnd
                    color: "#EF4444"
                    tooltip: AppLocalizations.callDecline
                    onPressed: viewModel.decline()
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: AppLocalizations.callDecline
                    textFormat: Text.PlainText
                    font: AppTheme.label
                    color: Qt.rgba(1, 1, 1, 0.8)
                }
            }
            Item { Layout.fillWidth: true }
            Column {
                spacing: 8
                CallButton {
                    objectName: "incomingMessage"
                    anchors.horizontalCenter: parent.horizontalCenter
                    glyph: glyphs.message
                    color: "#54656F"
                    tooltip: AppLocalizations.callMessage
                    onPressed: screen.openReplySheet()
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: AppLocalizations.callMessage
                    textFormat: Text.PlainText
                    font: AppTheme.label
                    color: Qt.rgba(1, 1, 1, 0.8)
                }
            }
            Item { Layout.fillWidth: true }
            Column {
                spacing: 8
                CallButton {
                    objectName: "incomingAnswer"
                    anchors.horizontalCenter: parent.horizontalCenter
                    glyph: glyphs.call
                    color: "#22C55E"
                    tooltip: AppLocalizations.callAnswer
                    onPressed: viewModel.answer()
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: AppLocalizations.callAnswer
                    textFormat: Text.PlainText
                    font: AppTheme.label
                    color: Qt.rgba(1, 1, 1, 0.8)
                }
            }
            Item { Layout.fillWidth: true }
        }
    }

    // The quick-reply sheet: a reply closes it with that text, the last row with the
    // choice of writing one's own message; dismissing it answers nothing.
    Popup {
        id: replySheet
        objectName: "quickReplySheet"
        parent: screen
        modal: true
        width: Math.min(screen.width, 560)
        x: (screen.width - width) / 2
        y: screen.height - height
        height: Math.min(implicitHeight, screen.height)
        padding: 0
        topPadding: 14
        bottomPadding: 12
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        property string choice: ""
        onAboutToShow: choice = ""
        onClosed: {
            if (choice.length > 0 && !viewModel.handled)
                viewModel.declineAndSend(choice)
        }
        background: Rectangle {
            color: "#111B21"
            radius: 18
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 18
                color: parent.color
            }
        }
        contentItem: Column {
            Text {
                objectName: "quickReplySheetTitle"
                x: 20
                width: parent.width - 40
                bottomPadding: 8
                text: viewModel.invitedByName.length > 0
                      ? AppLocalizations.callReplySheetTitleTo(viewModel.invitedByName)
                      : AppLocalizations.callReplySheetTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.titleSmall.family
                font.pixelSize: AppTheme.titleSmall.pixelSize
                font.weight: Font.DemiBold
                color: "white"
            }
            Repeater {
                model: viewModel.quickReplies
                delegate: ItemDelegate {
                    required property string modelData
                    required property int index
                    objectName: "sheetReply" + index
                    width: parent.width
                    contentItem: Row {
                        spacing: 16
                        AppIcon { glyph: glyphs.reply; size: 22; color: Qt.rgba(1, 1, 1, 0.8) }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData
                            textFormat: Text.PlainText
                            font: AppTheme.bodyLarge
                            color: "white"
                        }
                    }
                    onClicked: {
                        replySheet.choice = modelData
                        replySheet.close()
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.12) }
            ItemDelegate {
                objectName: "sheetWriteOwn"
                width: parent.width
                contentItem: Row {
                    spacing: 16
                    AppIcon { glyph: glyphs.edit; size: 22; color: Qt.rgba(1, 1, 1, 0.8) }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: AppLocalizations.callWriteOwnMessage
                        textFormat: Text.PlainText
                        font: AppTheme.bodyLarge
                        color: "white"
                    }
                }
                onClicked: {
                    replySheet.choice = "__escrever__"
                    replySheet.close()
                }
            }
        }
    }

    CallSnackBar { id: snackBar }
}
