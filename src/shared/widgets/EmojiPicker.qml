import QtQuick
import QtQuick.Controls
import Kova

// The emoji picker: the category bar, the grid and the bottom bar with the search button.
// It opens on the recent emoji. A long press (or a right click) on an emoji that has skin
// tones offers its variants. Every pick is remembered among the recent ones and emitted
// as `picked`.
Rectangle {
    id: picker
    signal picked(string emoji)
    // The category shown: 0 the recent emoji (where the picker opens), 1 to 9 the groups.
    property alias category: emojiModel.category

    readonly property int columns: 8
    readonly property int emojiSize: 28
    readonly property int gap: 4
    readonly property string emojiFamily: "Noto Color Emoji"
    property bool searching: false

    implicitWidth: 340
    implicitHeight: 320
    color: AppTheme.surfaceContainer

    AppIcons { id: icons }
    StoredEmojiRecents { id: stored }

    EmojiPickerModel {
        id: emojiModel
        recents: stored.recents
        query: picker.searching ? searchField.text : ""
    }

    readonly property var categoryIcons: [icons.schedule, icons.emojiEmotions, icons.emojiPeople, icons.emojiNature,
        icons.emojiFoodBeverage, icons.emojiTransportation, icons.emojiEvents, icons.emojiObjects,
        icons.emojiSymbols, icons.emojiFlags]

    function choose(emoji) {
        if (emoji.length === 0)
            return
        stored.remember(emoji)
        picker.picked(emoji)
    }

    // Category bar.
    Item {
        id: categoryBar
        objectName: "emojiCategoryBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 46
        visible: !picker.searching

        Row {
            anchors.fill: parent
            Repeater {
                model: picker.categoryIcons.length
                delegate: Item {
                    required property int index
                    objectName: "emojiCategory" + index
                    width: categoryBar.width / picker.categoryIcons.length
                    height: categoryBar.height
                    AppIcon {
                        anchors.centerIn: parent
                        glyph: picker.categoryIcons[index]
                        size: 20
                        color: emojiModel.category === index ? AppTheme.primary : AppTheme.onSurfaceVariant
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            emojiModel.category = index
                            grid.positionViewAtBeginning()
                        }
                    }
                }
            }
        }

        Rectangle {
            id: indicator
            width: categoryBar.width / picker.categoryIcons.length
            height: 2
            y: categoryBar.height - height
            x: emojiModel.category * width
            color: AppTheme.primary
            Behavior on x { NumberAnimation { duration: 300 } }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: AppTheme.divider
            z: -1
        }
    }

    GridView {
        id: grid
        objectName: "emojiGrid"
        anchors.top: picker.searching ? parent.top : categoryBar.bottom
        anchors.bottom: bottomBar.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: picker.gap
        clip: true
        model: emojiModel
        cellWidth: Math.floor(width / picker.columns)
        cellHeight: picker.emojiSize + 2 * picker.gap
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: cell
            required property string emoji
            required property var tones
            required property int index
            objectName: "emojiCell_" + emoji
            width: grid.cellWidth
            height: grid.cellHeight

            Rectangle {
                anchors.centerIn: parent
                width: picker.emojiSize + 6
                height: width
                radius: 6
                color: AppTheme.onSurfaceVariant
                opacity: cellArea.pressed ? 0.2 : (cellArea.containsMouse ? 0.1 : 0)
            }
            Text {
                anchors.centerIn: parent
                text: cell.emoji
                textFormat: Text.PlainText
                font.family: picker.emojiFamily
                font.pixelSize: picker.emojiSize
            }
            // A small mark on emoji that come in skin tones.
            Rectangle {
                visible: cell.tones.length > 0
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 3
                width: 4
                height: 4
                radius: 2
                color: AppTheme.onSurfaceVariant
                opacity: 0.6
            }
            MouseArea {
                id: cellArea
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: mouse => {
                    if (mouse.button === Qt.RightButton && cell.tones.length > 0)
                        tonePopup.offer(cell, cell.emoji)
                    else if (mouse.button === Qt.LeftButton)
                        picker.choose(cell.emoji)
                }
                onPressAndHold: if (cell.tones.length > 0) tonePopup.offer(cell, cell.emoji)
            }
        }
    }

    Text {
        objectName: "emojiNoRecents"
        anchors.centerIn: grid
        visible: !picker.searching && emojiModel.category === 0 && emojiModel.count === 0
        text: "No Recents"
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        color: "#9e9e9e"
    }

    Text {
        objectName: "emojiNoResults"
        anchors.centerIn: grid
        visible: picker.searching && searchField.text.trim().length > 0 && emojiModel.count === 0
        text: "Nenhum emoji encontrado"
        textFormat: Text.PlainText
        font: AppTheme.body
        color: AppTheme.onSurfaceVariant
    }

    // Bottom bar: the search button, or the search field while searching.
    Item {
        id: bottomBar
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 44

        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: AppTheme.divider
        }

        Item {
            id: searchButton
            objectName: "emojiSearchButton"
            visible: !picker.searching
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            AppIcon {
                anchors.centerIn: parent
                glyph: icons.search
                size: 22
                color: AppTheme.onSurfaceVariant
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    picker.searching = true
                    searchField.forceActiveFocus()
                }
            }
        }

        Row {
            visible: picker.searching
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 4

            Item {
                objectName: "emojiSearchBack"
                width: 40
                height: parent.height
                AppIcon {
                    anchors.centerIn: parent
                    glyph: icons.arrowBack
                    size: 22
                    color: AppTheme.onSurfaceVariant
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        picker.searching = false
                        searchField.text = ""
                    }
                }
            }

            TextField {
                id: searchField
                objectName: "emojiSearchField"
                width: parent.width - 44
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: "Buscar emoji"
                font.pixelSize: AppTheme.body.pixelSize
                Keys.onEscapePressed: {
                    picker.searching = false
                    text = ""
                }
            }
        }
    }

    Popup {
        id: tonePopup
        objectName: "emojiTonePopup"
        property var choices: []
        padding: 4
        modal: false
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        function offer(cell, emoji) {
            choices = emojiModel.toneChoices(emoji)
            if (choices.length === 0)
                return
            const point = cell.mapToItem(picker, 0, 0)
            const w = choices.length * (picker.emojiSize + 12) + 2 * padding
            x = Math.max(0, Math.min(picker.width - w, point.x + cell.width / 2 - w / 2))
            y = Math.max(0, point.y - picker.emojiSize - 20)
            open()
        }

        background: Rectangle {
            color: AppTheme.surfaceContainerHighest
            radius: 8
            border.color: AppTheme.divider
        }

        contentItem: Row {
            Repeater {
                model: tonePopup.choices
                delegate: Item {
                    required property string modelData
                    objectName: "emojiTone_" + modelData
                    width: picker.emojiSize + 12
                    height: picker.emojiSize + 12
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        textFormat: Text.PlainText
                        font.family: picker.emojiFamily
                        font.pixelSize: picker.emojiSize
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            tonePopup.close()
                            picker.choose(modelData)
                        }
                    }
                }
            }
        }
    }
}
