import QtQuick
import QtQuick.Controls
import Kova

// A group's invite link ("/group/:id/invite"): the link as a QR code and as text, its copy
// to the clipboard, and the rotation that replaces it with a new one.
RoutedScreen {
    id: screen
    objectName: "inviteLinkScreen"

    AppIcons { id: icons }

    InviteLinkViewModel {
        id: invite
        conversationId: screen.routeArguments && screen.routeArguments.conversationId !== undefined
                        ? screen.routeArguments.conversationId : 0
        inviteToken: screen.routeArguments ? screen.routeArguments.inviteToken : undefined
        onNotice: (text) => snack.show(text)
    }

    function close() {
        if (screen.navigation && screen.navigation.canPop)
            screen.navigation.pop()
        else if (screen.navigation)
            screen.navigation.go("/group/" + invite.conversationId + "/info")
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    TitledTopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Convidar via link"
        onBack: screen.close()
    }

    Flickable {
        id: scroller
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 24
            y: 24
            width: scroller.width - 48
            spacing: 16

            Rectangle {
                // Scanners need dark modules on a light ground: the code keeps its white
                // plate in the dark theme too.
                anchors.horizontalCenter: parent.horizontalCenter
                visible: invite.hasLink
                width: 240
                height: 240
                radius: 8
                color: "white"
                QrCodeItem {
                    objectName: "inviteQrCode"
                    anchors.fill: parent
                    text: invite.link
                    darkColor: "black"
                    lightColor: "white"
                }
            }
            TextEdit {
                objectName: "inviteLinkText"
                width: parent.width
                visible: invite.hasLink
                readOnly: true
                selectByMouse: true
                horizontalAlignment: TextEdit.AlignHCenter
                wrapMode: TextEdit.WrapAnywhere
                text: invite.link
                textFormat: TextEdit.PlainText
                color: AppTheme.onSurface
                selectionColor: AppTheme.primary
                font: AppTheme.body
            }
            Button {
                objectName: "inviteCopy"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: invite.hasLink
                flat: true
                contentItem: Row {
                    spacing: 8
                    AppIcon {
                        glyph: icons.contentCopy
                        size: 18
                        color: AppTheme.primary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: "Copiar link"
                        textFormat: Text.PlainText
                        color: AppTheme.primary
                        font: AppTheme.bodyLarge
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                background: Rectangle {
                    radius: height / 2
                    color: "transparent"
                    border.color: AppTheme.outline
                    border.width: 1
                }
                onClicked: invite.copy()
            }
            Text {
                objectName: "inviteNoLink"
                width: parent.width
                visible: !invite.hasLink
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Nenhum link ativo. Gere um novo abaixo."
                textFormat: Text.PlainText
                color: AppTheme.onSurface
                font: AppTheme.body
            }
            BusyFilledButton {
                objectName: "inviteRotate"
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: icons.refresh
                text: invite.rotateLabel
                enabled: !invite.busy
                onClicked: invite.rotate()
            }
            Text {
                objectName: "inviteError"
                width: parent.width
                visible: invite.errorText.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: invite.errorText
                textFormat: Text.PlainText
                color: AppTheme.error
                font: AppTheme.body
            }
        }
    }

    NoticeBar {
        id: snack
        objectName: "inviteSnack"
    }

    Keys.onEscapePressed: screen.close()
}
