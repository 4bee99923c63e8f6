import QtQuick
import QtQuick.Controls
import Kova

// One tab of the shared-media gallery: a progress indicator before the first answer, the
// error view while it has nothing, its empty state, or the grid (media) or list (links,
// documents). Pulling down reloads; scrolling near the end loads the next page.
Item {
    id: tabView
    required property string contact
    required property string tab
    property alias model: tabModel

    AppIcons { id: icons }

    MediaViewers {
        id: viewers
        objectName: "galleryViewers." + tabView.tab
    }

    SharedMediaTabModel {
        id: tabModel
        contact: tabView.contact
        tab: tabView.tab
    }
    // The first load runs once the tab is first shown.
    Component.onCompleted: Qt.callLater(tabModel.reload)

    readonly property var emptyTexts: ({
        media: { icon: "\ue413", title: "Sem mídia ainda", subtitle: "As fotos trocadas com este contato aparecem aqui." },
        links: { icon: "\ue157", title: "Sem links ainda", subtitle: "Os links compartilhados nesta conversa aparecem aqui." },
        docs: { icon: "\ue24d", title: "Sem documentos ainda", subtitle: "Os arquivos trocados com este contato aparecem aqui." }
    })

    BusyIndicator {
        objectName: "galleryLoading." + tabView.tab
        anchors.centerIn: parent
        visible: tabModel.loading && !tabModel.loadedOnce
        running: visible
    }

    EmptyState {
        objectName: "galleryError." + tabView.tab
        anchors.centerIn: parent
        visible: tabModel.loadedOnce && tabModel.errorText.length > 0 && tabModel.loadedCount === 0
        icon: icons.errorOutline
        title: "Não foi possível carregar"
        subtitle: tabModel.errorText
        actionLabel: "Tentar de novo"
        actionEnabled: true
        onAction: tabModel.reload()
    }

    // Nothing at all: the tab's empty state, in an area that can be pulled.
    Flickable {
        id: emptyArea
        objectName: "galleryEmpty." + tabView.tab
        anchors.fill: parent
        visible: tabModel.loadedOnce && tabModel.errorText.length === 0 && tabModel.loadedCount === 0
        contentHeight: height + 1
        onDragEnded: if (contentY < -60) tabModel.reload()
        EmptyState {
            anchors.centerIn: parent
            icon: tabView.emptyTexts[tabView.tab].icon
            title: tabView.emptyTexts[tabView.tab].title
            subtitle: tabView.emptyTexts[tabView.tab].subtitle
        }
    }

    // Media loaded but no picture among it.
    Column {
        objectName: "galleryNoImages"
        anchors.top: parent.top
        anchors.topMargin: 80
        anchors.horizontalCenter: parent.horizontalCenter
        visible: tabView.tab === "media" && tabModel.loadedCount > 0 && tabModel.count === 0
        EmptyState {
            icon: "\ue413"
            title: "Sem mídia ainda"
        }
    }

    GridView {
        id: grid
        objectName: "galleryGrid"
        anchors.fill: parent
        anchors.margins: 3
        visible: tabView.tab === "media" && tabModel.count > 0
        model: tabView.tab === "media" ? tabModel : null
        readonly property real cell: Math.floor(width / 3)
        cellWidth: cell
        cellHeight: cell
        clip: true
        onContentYChanged: tabModel.scrolled(contentY - originY, contentHeight - height)
        onDragEnded: if (contentY - originY < -60) tabModel.reload()
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            id: thumb
            required property string imageUrl
            required property int index
            objectName: "galleryThumb." + index
            width: grid.cellWidth
            height: grid.cellHeight
            AuthImage {
                anchors.fill: parent
                anchors.margins: 1.5
                url: parent.imageUrl
                fit: Image.PreserveAspectCrop
                placeholder: Rectangle {
                    color: AppTheme.surfaceContainer
                    BusyIndicator { anchors.centerIn: parent; width: 24; height: 24; running: true }
                }
                errorBuilder: Rectangle {
                    color: AppTheme.surfaceContainer
                    AppIcon { anchors.centerIn: parent; glyph: icons.brokenImage; size: 28; color: AppTheme.onSurfaceVariant }
                }
            }
            // Every picture loaded so far, in grid order, from this one.
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: viewers.openImages(tabModel.imageUrls(), thumb.index, [], undefined)
            }
        }
        footer: Item {
            width: grid.width
            height: tabModel.hasMore ? grid.cellHeight : 0
            visible: tabModel.hasMore
            BusyIndicator {
                anchors.left: parent.left
                width: grid.cellWidth
                height: grid.cellHeight
                padding: grid.cellWidth / 3
                running: parent.visible
            }
        }
    }

    ListView {
        id: list
        objectName: "galleryList." + tabView.tab
        anchors.fill: parent
        anchors.margins: 12
        visible: tabView.tab !== "media" && tabModel.count > 0
        model: tabView.tab !== "media" ? tabModel : null
        spacing: 8
        clip: true
        onContentYChanged: tabModel.scrolled(contentY - originY, contentHeight - height)
        onDragEnded: if (contentY - originY < -60) tabModel.reload()
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            required property string title
            required property string message
            required property string detail
            width: list.width
            height: rowContent.implicitHeight + 24
            radius: 12
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.divider
            Row {
                id: rowContent
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 12
                AppIcon {
                    glyph: tabView.tab === "links" ? "\ue157" : "\ue24d"
                    size: 24
                    color: AppTheme.primary
                }
                Column {
                    width: parent.width - 36
                    spacing: 2
                    Text {
                        width: parent.width
                        text: title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: AppTheme.onSurface
                        font.family: AppTheme.body.family
                        font.pixelSize: AppTheme.body.pixelSize
                        font.weight: Font.Bold
                    }
                    Text {
                        width: parent.width
                        visible: tabView.tab === "links" && message.length > 0
                        text: message
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: AppTheme.onSurface
                        font: AppTheme.bodySmall
                    }
                    Text {
                        width: parent.width
                        text: detail
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: AppTheme.onSurfaceVariant
                        font: AppTheme.caption
                    }
                }
            }
        }
        footer: Item {
            width: list.width
            height: tabModel.hasMore ? 48 : 0
            visible: tabModel.hasMore
            BusyIndicator { anchors.centerIn: parent; width: 24; height: 24; running: parent.visible }
        }
    }
}
