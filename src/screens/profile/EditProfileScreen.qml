import QtQuick
import QtQuick.Controls
import Kova

// Editing the own profile ("/profile/edit"): the avatar (with its picker sheet), the
// cover, the display name and the about text; the user name cannot change. Uploads show
// their progress and may run while the form is edited; only a save disables the form.
RoutedScreen {
    id: screen
    objectName: "editProfileScreen"

    AppIcons { id: icons }

    EditProfileViewModel {
        id: editor
        onNotice: (text) => snack.show(text)
        onCloseRequested: screen.close()
    }

    function close() {
        if (!screen.navigation)
            return
        if (screen.navigation.canPop)
            screen.navigation.pop()
        else
            screen.navigation.go("/profile")
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: AppTheme.appBarHeight
        color: AppTheme.surface
        z: 1
        ToolButton {
            id: back
            objectName: "editBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { glyph: icons.arrowBack; size: 22 }
            onClicked: screen.close()
        }
        Text {
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: "Editar perfil"
            textFormat: Text.PlainText
            color: AppTheme.onSurface
            font.family: AppTheme.title.family
            font.pixelSize: AppTheme.title.pixelSize
            font.weight: Font.Bold
        }
        Button {
            id: saveButton
            objectName: "editSave"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            enabled: !editor.saving && editor.hasProfile
            contentItem: Item {
                implicitWidth: Math.max(saveLabel.implicitWidth, 24)
                implicitHeight: saveLabel.implicitHeight
                Text {
                    id: saveLabel
                    anchors.centerIn: parent
                    visible: !editor.saving
                    text: "Salvar"
                    textFormat: Text.PlainText
                    color: AppTheme.primary
                    font.family: AppTheme.bodyLarge.family
                    font.pixelSize: AppTheme.bodyLarge.pixelSize
                    font.weight: Font.Bold
                }
                BusyIndicator {
                    objectName: "editSaveBusy"
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: editor.saving
                    running: editor.saving
                }
            }
            onClicked: editor.save()
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: AppTheme.dividerThickness
            color: AppTheme.divider
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: editor.loading
        visible: editor.loading
    }
    Text {
        objectName: "editError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: !editor.loading && !editor.hasProfile && editor.errorText.length > 0
        text: editor.errorText
        textFormat: Text.PlainText
        color: AppTheme.onSurface
        font: AppTheme.body
    }

    Flickable {
        id: scroller
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: editor.hasProfile
        contentWidth: width
        contentHeight: form.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: form
            x: Math.max(16, (scroller.width - width) / 2)
            y: 24
            width: Math.min(scroller.width - 32, 560)
            spacing: 16

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 112
                height: 112
                TappableAvatar {
                    objectName: "editAvatar"
                    anchors.fill: parent
                    name: editor.effectiveName
                    imageUrl: editor.avatarUrl
                    diameter: 112
                    tappable: !editor.saving
                    onTap: picker.ask()
                }
                Rectangle {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: 34
                    height: 34
                    radius: 17
                    color: AppTheme.primary
                    border.width: 2
                    border.color: AppTheme.background
                    AppIcon {
                        anchors.centerIn: parent
                        glyph: "\ue3b0"
                        size: 18
                        color: AppTheme.onPrimary
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !editor.saving
                        onClicked: picker.ask()
                    }
                }
            }

            ProgressBar {
                objectName: "avatarProgress"
                width: parent.width
                visible: editor.avatarProgress >= 0
                from: 0
                to: 1
                value: Math.max(0, editor.avatarProgress)
            }

            Button {
                objectName: "editCover"
                anchors.horizontalCenter: parent.horizontalCenter
                enabled: !editor.saving
                flat: true
                contentItem: Row {
                    spacing: 8
                    AppIcon { glyph: "\ue3f4"; size: 20; color: AppTheme.primary; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Trocar capa"
                        textFormat: Text.PlainText
                        color: AppTheme.primary
                        font: AppTheme.bodyLarge
                    }
                }
                background: Rectangle {
                    radius: 20
                    color: "transparent"
                    border.width: 1
                    border.color: AppTheme.outline
                }
                onClicked: editor.changeCover()
            }

            ProgressBar {
                objectName: "coverProgress"
                width: parent.width
                visible: editor.coverProgress >= 0
                from: 0
                to: 1
                value: Math.max(0, editor.coverProgress)
            }

            ProfileFormField {
                objectName: "editDisplayName"
                width: parent.width
                enabled: !editor.saving
                label: "Nome exibido"
                supportingText: "Como você quer aparecer (até 120)."
                errorText: editor.displayNameError
                maximumLength: 120
                text: editor.displayName
                onEdited: (text) => editor.displayName = text
            }

            ProfileFormField {
                objectName: "editAbout"
                width: parent.width
                enabled: !editor.saving
                label: "Sobre"
                hint: "Fale um pouco de você."
                errorText: editor.aboutError
                maximumLength: 500
                multiLine: true
                text: editor.about
                onEdited: (text) => editor.about = text
            }

            ProfileFormField {
                objectName: "editUsername"
                width: parent.width
                label: "Nome de usuário"
                supportingText: "O nome de usuário não pode ser alterado."
                readOnlyField: true
                showCounter: false
                text: "@" + editor.username
            }
        }
    }

    AvatarPickerSheet {
        id: picker
        onChosen: (action) => editor.changeAvatar(action)
    }

    ProfileSnackBar { id: snack }
}
