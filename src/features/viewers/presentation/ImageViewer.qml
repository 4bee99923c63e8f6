import QtQuick
import QtQuick.Controls
import Kova

// Server pictures full screen: paged sideways, zoomed by double tap or pinch, closed by a
// tap, Escape or a downward swipe that lets the page beneath show through; a right click
// or a long press offers "Copiar imagem".
Item {
    id: viewer
    property var urls: []
    property var captions: []
    property var title: undefined
    property int initialIndex: 0
    signal closeRequested()

    objectName: "imageViewer"
    focus: true
    Keys.onEscapePressed: event => { event.accepted = true; viewer.closeRequested() }

    AppIcons { id: icons }

    ImageViewerModel {
        id: model
        urls: viewer.urls
        captions: viewer.captions || []
        title: viewer.title
        currentIndex: ImageViewerModel.clampIndex(viewer.initialIndex, viewer.urls.length)
        onCloseRequested: viewer.closeRequested()
        onSpringBackRequested: {
            springBack.stop()
            if (model.dragOffset !== 0) {
                springBack.from = model.dragOffset
                springBack.start()
            }
        }
        onDraggingChanged: if (dragging) springBack.stop()
        onNotice: text => snack.show(text, 2000)
    }

    NumberAnimation {
        id: springBack
        target: model
        property: "dragOffset"
        to: 0
        duration: 220
        easing.type: Easing.OutCubic
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: model.backgroundOpacity
    }

    ListView {
        id: pager
        objectName: "imageViewerPager"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 250
        boundsBehavior: Flickable.StopAtBounds
        interactive: !model.zoomed && !model.dragging && count > 1
        model: viewer.urls
        currentIndex: model.currentIndex
        onCurrentIndexChanged: model.currentIndex = currentIndex
        Component.onCompleted: positionViewAtIndex(model.currentIndex, ListView.Beginning)

        delegate: ImageViewerPage {
            width: pager.width
            height: pager.height
            url: modelData
            current: ListView.isCurrentItem
            viewerModel: model
            onTapped: viewer.closeRequested()
            onMenuRequested: (x, y) => {
                if (model.copying)
                    return
                menu.popup(viewer, x, y)
            }
        }
    }

    ViewerTopBar {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        color: Qt.rgba(0, 0, 0, 0.35 * model.backgroundOpacity)
        title: model.barTitle
        titleKey: "imageViewerTitle"
        onCloseClicked: viewer.closeRequested()
        opacity: model.chromeVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }

    Rectangle {
        objectName: "imageViewerCaption"
        visible: model.caption.length > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: captionText.implicitHeight + 24
        color: Qt.rgba(0, 0, 0, 0.5 * model.backgroundOpacity)
        opacity: model.chromeVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
        Text {
            id: captionText
            anchors.centerIn: parent
            width: parent.width - 32
            text: model.caption
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
        }
    }

    Menu {
        id: menu
        objectName: "imageViewerMenu"
        MenuItem {
            objectName: "imageViewerCopy"
            contentItem: Row {
                spacing: 12
                AppIcon { glyph: icons.contentCopy; size: 20; color: AppTheme.onSurface; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: "Copiar imagem"
                    textFormat: Text.PlainText
                    color: AppTheme.onSurface
                    font: AppTheme.body
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            onTriggered: model.copyCurrent()
        }
    }

    ViewerSnackBar { id: snack }
}
