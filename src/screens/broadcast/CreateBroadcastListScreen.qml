import QtQuick
import QtQuick.Controls
import Kova

// A new broadcast list: its name and its members, ticked among the accepted contacts (at
// most 50, in the order ticked).
Item {
    id: page
    objectName: "createBroadcastListScreen"
    signal back()
    signal created(var listId)

    AppIcons { id: icons }

    CreateBroadcastListViewModel {
        id: form
        onCreated: (listId) => page.created(listId)
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    TitledTopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Nova transmissão"
        onBack: page.back()
    }

    Column {
        id: head
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        spacing: 8
        TextField {
            objectName: "broadcastNameField"
            width: parent.width
            placeholderText: "Nome da lista"
            maximumLength: 120
            font: AppTheme.bodyLarge
            color: AppTheme.onSurface
            text: form.name
            onTextEdited: form.name = text
        }
        Item {
            width: parent.width
            height: membersLine.implicitHeight
            Text {
                id: membersLine
                objectName: "broadcastMembersLine"
                anchors.left: parent.left
                text: form.membersLine
                textFormat: Text.PlainText
                color: AppTheme.onSurface
                font: AppTheme.body
            }
            Text {
                anchors.right: parent.right
                text: form.name.length + "/120"
                textFormat: Text.PlainText
                color: AppTheme.onSurfaceVariant
                font: AppTheme.label
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: contacts
        running: form.contactsLoading
        visible: form.contactsLoading
    }
    EmptyState {
        anchors.centerIn: contacts
        visible: form.contactsError.length > 0
        icon: icons.errorOutline
        title: form.contactsError
    }
    EmptyState {
        objectName: "broadcastNoContacts"
        anchors.centerIn: contacts
        visible: form.contactsEmpty
        icon: icons.people
        title: "Sem contatos aceitos."
    }

    ListView {
        id: contacts
        objectName: "broadcastContacts"
        anchors.top: head.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        clip: true
        model: form.contacts
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: CheckContactRow {
            objectName: "broadcastContactRow:" + key
            width: ListView.view.width
            onToggled: form.toggle(key)
        }
    }

    Column {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 8
        Text {
            objectName: "broadcastCreateError"
            width: parent.width
            visible: form.errorText.length > 0
            text: form.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.error
            font: AppTheme.body
        }
        BusyFilledButton {
            objectName: "broadcastCreate"
            width: parent.width
            text: "Criar"
            busy: form.busy
            enabled: form.canCreate
            onClicked: form.save()
        }
    }
}
