import QtQuick
import QtQuick.Controls
import Kova

// The create-group wizard's second page ("/groups/new/details"): the group's name, kept
// in the draft on Enter or when the user goes on.
RoutedScreen {
    id: screen
    objectName: "createGroupDetailsScreen"

    AppIcons { id: icons }

    CreateGroupViewModel {
        id: wizard
        onProceed: if (screen.navigation) screen.navigation.push("/groups/new/details/permissions")
    }

    function back() {
        if (screen.navigation && screen.navigation.canPop)
            screen.navigation.pop()
        else if (screen.navigation)
            screen.navigation.go("/groups/new")
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    TitledTopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Novo grupo"
        onBack: screen.back()
    }

    Flickable {
        id: scroller
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        contentWidth: width
        contentHeight: form.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: form
            x: Math.max(16, (scroller.width - width) / 2)
            y: 24
            width: Math.min(scroller.width - 32, 520)
            spacing: 12

            Avatar {
                objectName: "wizardAvatar"
                anchors.horizontalCenter: parent.horizontalCenter
                name: wizard.avatarName
                diameter: 96
            }
            Button {
                objectName: "wizardChangePhoto"
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                contentItem: Row {
                    spacing: 6
                    AppIcon {
                        glyph: icons.photoCamera
                        size: 18
                        color: AppTheme.primary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: "Trocar foto"
                        textFormat: Text.PlainText
                        color: AppTheme.primary
                        font: AppTheme.body
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                // The draft carries no picture.
                onClicked: {}
            }
            TextField {
                id: titleField
                objectName: "wizardTitleField"
                width: parent.width
                placeholderText: "Ex. Família, Time de TI..."
                maximumLength: 40
                font: AppTheme.bodyLarge
                color: AppTheme.onSurface
                text: wizard.typedTitle
                onTextEdited: wizard.typedTitle = text
                onAccepted: wizard.submitTitle()
            }
            Item {
                width: parent.width
                height: counter.implicitHeight
                Text {
                    anchors.left: parent.left
                    text: "Nome do grupo"
                    textFormat: Text.PlainText
                    color: AppTheme.onSurfaceVariant
                    font: AppTheme.label
                }
                Text {
                    id: counter
                    objectName: "wizardTitleCounter"
                    anchors.right: parent.right
                    text: wizard.titleCounter
                    textFormat: Text.PlainText
                    color: AppTheme.onSurfaceVariant
                    font: AppTheme.label
                }
            }
        }
    }

    Rectangle {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: next.implicitHeight + 24
        color: AppTheme.surface
        BusyFilledButton {
            id: next
            objectName: "wizardDetailsNext"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "Próximo →"
            enabled: wizard.titleAccepted
            onClicked: wizard.finishDetails()
        }
    }
}
