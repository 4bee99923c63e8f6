import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The conversation list of the sidebar (and the narrow home page): brand header on a
// desktop window, the offline strip, the search, the filter chips with the custom lists and
// "Mais filtros", and the rows with pull to refresh (drag, or the wheel at the top).
RoutedScreen {
    id: screen
    objectName: "conversationsList"
    property string screenName: "ConversationsList"
    readonly property bool desktop: Breakpoints.isDesktop(Window.width)
    readonly property color brand: "#20A078"

    ConversationListViewModel {
        id: vm
        objectName: "conversationListViewModel"
        onNotice: text => snack.show(text)
    }
    ConversationIcons { id: icons }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.surface
    }

    function openChat(id) {
        if (screen.navigation)
            screen.navigation.go("/chat/" + id)
    }
    function windowRect(item) {
        const p = item.mapToItem(null, 0, 0)
        return Qt.rect(p.x, p.y, item.width, item.height)
    }
    function startAddToList() {
        const data = vm.beginAddToList(vm.activeListId)
        if (!data.listId)
            return
        const dialog = addDialog.made()
        addDialog.listId = data.listId
        dialog.listTitle = data.title
        dialog.candidates = data.candidates
        dialog.open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "brandHeader"
            visible: screen.desktop
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 4
            spacing: 10
            RoundedImage {
                source: "image://asset/kova_icon.png"
                size: 32
                radius: 8
            }
            Text {
                text: "Kova Messenger"
                textFormat: Text.PlainText
                color: AppTheme.onSurface
                font.family: AppTheme.title.family
                font.pixelSize: AppTheme.title.pixelSize
                font.weight: Font.Black
            }
        }

        OfflineBanner { Layout.fillWidth: true }

        TextField {
            id: searchField
            objectName: "conversationSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            implicitHeight: 42
            placeholderText: "Pesquisar nome ou conversa…"
            placeholderTextColor: AppTheme.onSurfaceVariant
            leftPadding: 40
            rightPadding: 40
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            font: AppTheme.body
            color: AppTheme.onSurface
            onTextChanged: vm.query = text
            background: Rectangle {
                radius: 21
                color: AppTheme.surfaceContainerHighest
            }
            AppIcon {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                glyph: icons.search
                size: 20
                color: AppTheme.onSurfaceVariant
            }
            // Made while there is a text to clear: an empty search builds no button.
            Loader {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                active: searchField.text.length > 0
                visible: active
                sourceComponent: ToolButton {
                    objectName: "conversationSearchClear"
                    implicitWidth: 36
                    implicitHeight: 36
                    contentItem: AppIcon {
                        glyph: icons.close
                        size: 18
                        color: AppTheme.onSurfaceVariant
                    }
                    onClicked: searchField.clear()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.leftMargin: 12
            Layout.rightMargin: 4
            spacing: 4
            ListView {
                id: chipsRow
                objectName: "filterChips"
                Layout.fillWidth: true
                implicitHeight: 34
                orientation: ListView.Horizontal
                spacing: 6
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: vm.chips
                delegate: Loader {
                    required property var modelData
                    y: (chipsRow.height - height) / 2
                    sourceComponent: modelData.kind === "separator" ? chipSeparator : chip
                    onLoaded: item.chipData = modelData
                }
            }
            ToolButton {
                id: moreFilters
                objectName: "moreFilters"
                implicitWidth: 40
                implicitHeight: 40
                ToolTip.visible: hovered
                ToolTip.text: "Mais filtros"
                contentItem: AppIcon {
                    glyph: icons.arrowDown
                    size: 24
                    color: AppTheme.onSurfaceVariant
                }
                onClicked: {
                    const menu = filtersMenu.made()
                    menu.anchor = screen.windowRect(moreFilters)
                    menu.entries = vm.filtersMenu()
                    menu.open()
                }
            }
        }

        Item {
            id: listArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 4
            clip: true

            BusyRing {
                objectName: "conversationsLoading"
                anchors.centerIn: parent
                visible: vm.loading
                size: 32
                stroke: 3
                color: screen.brand
            }

            // The sidebar could not be read: the search and the chips stay usable. Made only
            // while it shows, like the empty list below: a start with rows lays out neither.
            Loader {
                objectName: "conversationsError"
                anchors.fill: parent
                active: vm.failed
                visible: active
                sourceComponent: Item {
                    EmptyState {
                        anchors.centerIn: parent
                        icon: icons.errorOutline
                        title: "Não foi possível carregar suas conversas."
                        subtitle: vm.failureText
                        actionLabel: "Tentar de novo"
                        actionEnabled: true
                        onAction: vm.retry()
                    }
                }
            }

            ListView {
                id: rows
                objectName: "conversationRows"
                anchors.fill: parent
                visible: !vm.loading && !vm.failed
                model: vm.rows
                // False until the view has counted its model's rows: an empty count before that
                // says nothing about the list.
                property bool counted: false
                Component.onCompleted: counted = true
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.DragOverBounds
                // The rows beyond the view are made once a frame showing rows is on screen, so
                // the list's first frame makes only the rows it shows. They are made on the next
                // turn of the event loop, not while the window still reports that frame.
                cacheBuffer: 0
                function keepRowsAhead() { cacheBuffer = 360 }
                Connections {
                    target: rows.Window.window
                    enabled: rows.cacheBuffer === 0 && rows.visible && rows.count > 0
                    function onFrameSwapped() { Qt.callLater(rows.keepRowsAhead) }
                }
                header: Column {
                    width: rows.width
                    Item {
                        width: parent.width
                        height: vm.refreshing ? 36 : 0
                        BusyRing {
                            objectName: "conversationsRefreshing"
                            anchors.centerIn: parent
                            visible: vm.refreshing
                            size: 22
                            color: screen.brand
                        }
                    }
                    Text {
                        objectName: "conversationsSectionTitle"
                        leftPadding: 16
                        topPadding: 6
                        bottomPadding: 6
                        text: "Conversas"
                        textFormat: Text.PlainText
                        color: AppTheme.onSurfaceVariant
                        font.family: AppTheme.bodySmall.family
                        font.pixelSize: AppTheme.bodySmall.pixelSize
                        font.weight: Font.Bold
                    }
                }
                delegate: ConversationTile {
                    width: ListView.view.width
                    showDivider: index < ListView.view.count - 1
                    onOpened: screen.openChat(conversationId)
                    onOptionsRequested: anchor => rowMenus.openRowMenu(conversationId, anchor)
                }
                footer: Item {
                    width: rows.width
                    height: footerButton.active ? footerButton.implicitHeight + 16 : 0
                    // Made while a custom list with rows is chosen.
                    Loader {
                        id: footerButton
                        anchors.centerIn: parent
                        active: vm.listActive && rows.count > 0
                        sourceComponent: ListFooterButton {
                            enabled: !vm.busy
                            onClicked: screen.startAddToList()
                        }
                    }
                }
            }

            PullToRefresh {
                list: rows
                onRefresh: vm.refresh()
            }

            Loader {
                objectName: "conversationsEmpty"
                anchors.fill: parent
                active: rows.counted && rows.visible && rows.count === 0
                visible: active
                sourceComponent: Item {
                    Column {
                        anchors.centerIn: parent
                        width: parent.width
                        spacing: 16
                        EmptyState {
                            anchors.horizontalCenter: parent.horizontalCenter
                            icon: icons[vm.emptyIcon] || icons.chatBubbleOutline
                            title: vm.emptyTitle
                            subtitle: vm.emptySubtitle
                        }
                        ListFooterButton {
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: vm.listActive
                            enabled: !vm.busy
                            onClicked: screen.startAddToList()
                        }
                    }
                }
            }
        }
    }

    Component {
        id: chipSeparator
        Rectangle {
            property var chipData
            width: 1
            height: 22
            color: AppTheme.divider
        }
    }
    Component {
        id: chip
        AbstractButton {
            id: chipButton
            property var chipData
            readonly property bool selected: !!chipData && chipData.selected
            objectName: !chipData ? ""
                      : chipData.kind === "filter" ? "chip:" + chipData.value
                      : chipData.kind === "list" ? "chip:list:" + chipData.listId : "chip:clear"
            implicitHeight: 32
            implicitWidth: chipRow.implicitWidth + 24
            hoverEnabled: true
            onClicked: {
                if (chipData.kind === "filter")
                    vm.chooseFilter(chipData.value)
                else if (chipData.kind === "list")
                    vm.chooseList(chipData.listId)
                else
                    vm.clearList()
            }
            background: Rectangle {
                radius: 16
                color: chipButton.selected ? screen.brand : AppTheme.surfaceContainerHighest
            }
            contentItem: Row {
                id: chipRow
                leftPadding: 12
                spacing: 4
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chipButton.chipData ? chipButton.chipData.label : ""
                    textFormat: Text.PlainText
                    color: chipButton.selected ? "white" : AppTheme.onSurface
                    font.family: AppTheme.bodySmall.family
                    font.pixelSize: AppTheme.bodySmall.pixelSize
                    font.weight: Font.DemiBold
                }
                // Only the chip that clears a list has the cross.
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    active: !!chipButton.chipData && chipButton.chipData.kind === "clear"
                    visible: active
                    sourceComponent: AppIcon {
                        glyph: icons.close
                        size: 14
                        color: AppTheme.onSurfaceVariant
                    }
                }
            }
        }
    }

    ListSnackBar { id: snack }

    ConversationRowMenus {
        id: rowMenus
        listViewModel: vm
        onNewListNamed: (forConversation, name) => {
            if (forConversation)
                vm.createListFor(forConversation, name)
            else
                vm.createList(name)
        }
    }
    // The screen's own menus and dialogs, made the first time they open.
    OnDemand {
        id: filtersMenu
        source: "ListMenuPopup.qml"
        onLoaded: {
            item.objectName = "filtersMenu"
            item.chosen.connect(value => {
                const dialog = vm.chooseMenuValue(value)
                if (dialog === "newList") {
                    rowMenus.askNewList(0)
                } else if (dialog === "manageLists") {
                    const manage = manageDialog.made()
                    manage.lists = vm.customLists
                    manage.open()
                }
            })
        }
    }
    OnDemand {
        id: manageDialog
        source: "ManageListsDialog.qml"
        onLoaded: item.deleteRequested.connect(id => vm.deleteList(id))
    }
    OnDemand {
        id: addDialog
        property var listId: 0
        source: "AddToListDialog.qml"
        onLoaded: item.chosenKeys.connect(keys => vm.finishAddToList(addDialog.listId, keys))
    }
}
