import QtQuick
import QtQuick.Controls
import Kova

// The call history: the user's calls, newest first under day headers, with a search field.
// The list opens nothing; it is refreshed by pulling it down.
RoutedScreen {
    id: screen
    objectName: "callsScreen"

    CallGlyphs { id: callGlyphs }
    CallHistoryViewModel { id: history }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    Rectangle {
        id: headerBlock
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: headerColumn.implicitHeight + 24
        color: AppTheme.surface

        Column {
            id: headerColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 12
            spacing: 0
            Text {
                text: AppLocalizations.callsTitle
                textFormat: Text.PlainText
                font.family: AppTheme.title.family
                font.pixelSize: AppTheme.title.pixelSize
                font.weight: Font.ExtraBold
                color: AppTheme.onSurface
            }
            Item { width: 1; height: 2 }
            Text {
                text: AppLocalizations.callsSubtitle
                textFormat: Text.PlainText
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
            }
            Item { width: 1; height: 10 }
            TextField {
                id: search
                objectName: "callsSearch"
                width: parent.width
                height: 42
                placeholderText: AppLocalizations.callsSearchHint
                selectByMouse: true
                font: AppTheme.body
                color: AppTheme.onSurface
                placeholderTextColor: AppTheme.onSurfaceVariant
                leftPadding: 42
                rightPadding: clearSearch.visible ? 42 : 14
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                onTextEdited: history.searchText = text
                background: Rectangle {
                    radius: 24
                    color: AppTheme.surfaceContainerHighest
                }
                AppIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: callGlyphs.search
                    size: 20
                    color: AppTheme.onSurfaceVariant
                }
                ToolButton {
                    id: clearSearch
                    objectName: "callsSearchClear"
                    visible: search.text.length > 0
                    anchors.right: parent.right
                    anchors.rightMargin: 2
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: AppIcon { glyph: callGlyphs.close; size: 20; color: AppTheme.onSurfaceVariant }
                    onClicked: {
                        search.clear()
                        history.searchText = ""
                    }
                }
            }
        }
    }
    Rectangle {
        id: divider
        anchors.top: headerBlock.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: AppTheme.divider
    }

    Item {
        anchors.top: divider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyRing {
            objectName: "callsLoading"
            anchors.centerIn: parent
            visible: history.status === "loading"
            size: 32
            color: AppTheme.primary
        }

        EmptyState {
            objectName: "callsError"
            anchors.centerIn: parent
            visible: history.status === "error"
            icon: callGlyphs.error
            title: AppLocalizations.callsLoadFailed
            subtitle: history.errorText
            actionLabel: AppLocalizations.callsTryAgain
            actionEnabled: true
            onAction: history.refresh()
        }

        EmptyState {
            objectName: "callsEmpty"
            anchors.centerIn: parent
            visible: history.status === "empty"
            icon: callGlyphs.callEnd
            title: history.searching ? AppLocalizations.callsNoneFound : AppLocalizations.callsEmptyTitle
            subtitle: history.searching ? AppLocalizations.callsNoneFoundHint : AppLocalizations.callsEmptyHint
        }

        ListView {
            id: list
            objectName: "callsList"
            anchors.fill: parent
            visible: history.status === "list"
            clip: true
            model: history.rows
            boundsBehavior: Flickable.DragOverBounds
            onDragEnded: if (contentY < -64) history.refresh()
            header: Item {
                width: list.width
                height: history.refreshing ? 44 : 0
                BusyRing {
                    anchors.centerIn: parent
                    visible: history.refreshing
                    size: 24
                    color: AppTheme.primary
                }
            }
            delegate: Loader {
                required property string kind
                required property string dayLabel
                required property string title
                required property string subtitle
                required property string peer
                required property bool missed
                required property string glyph
                required property string timeText
                required property bool lastOfDay
                width: ListView.view.width
                sourceComponent: kind === "header" ? dayHeader : entryRow
            }
        }
    }

    Component {
        id: dayHeader
        Rectangle {
            objectName: "callsDay:" + parent.dayLabel
            width: parent ? parent.width : 0
            height: label.implicitHeight + 18
            color: AppTheme.surface
            Text {
                id: label
                x: 16
                y: 12
                text: parent.parent ? parent.parent.dayLabel : ""
                textFormat: Text.PlainText
                font.family: AppTheme.label.family
                font.pixelSize: AppTheme.label.pixelSize
                font.weight: Font.ExtraBold
                font.letterSpacing: 0.3
                color: AppTheme.onSurfaceVariant
            }
        }
    }

    Component {
        id: entryRow
        CallHistoryTile {
            width: parent ? parent.width : 0
            row: parent
            glyphs: callGlyphs
        }
    }
}
