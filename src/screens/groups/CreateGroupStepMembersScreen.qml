import QtQuick
import QtQuick.Controls
import Kova

// The create-group wizard's first page ("/groups/new"): members ticked among the accepted
// contacts, at most 49, kept in the application's draft when the user goes on.
RoutedScreen {
    id: screen
    objectName: "createGroupMembersScreen"

    AppIcons { id: icons }

    CreateGroupViewModel {
        id: wizard
        onProceed: if (screen.navigation) screen.navigation.push("/groups/new/details")
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    TitledTopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Adicionar membros"
        showBack: false
        trailing: [
            Text {
                objectName: "wizardCounter"
                text: wizard.selectionCounter
                textFormat: Text.PlainText
                color: AppTheme.onSurfaceVariant
                font: AppTheme.bodyLarge
            }
        ]
    }

    BusyIndicator {
        anchors.centerIn: list
        running: wizard.contactsLoading
        visible: wizard.contactsLoading
    }
    EmptyState {
        objectName: "wizardContactsError"
        anchors.centerIn: list
        visible: wizard.contactsError.length > 0
        icon: icons.errorOutline
        title: "Falha ao carregar contatos."
        subtitle: wizard.contactsError
    }
    EmptyState {
        objectName: "wizardContactsEmpty"
        anchors.centerIn: list
        visible: wizard.contactsEmpty
        icon: icons.people
        title: "Você ainda não tem contatos aceitos."
        subtitle: "Adicione contatos antes de criar um grupo."
    }

    ListView {
        id: list
        objectName: "wizardMembersList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        clip: true
        model: wizard.contacts
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: CheckContactRow {
            objectName: "wizardMemberRow:" + key
            width: ListView.view.width
            onToggled: wizard.toggle(key)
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
            objectName: "wizardMembersNext"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "Próximo →"
            enabled: wizard.selectedCount > 0
            onClicked: wizard.finishMembers()
        }
    }
}
