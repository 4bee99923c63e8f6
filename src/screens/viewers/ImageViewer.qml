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
        id: vm
        urls: viewer.urls
        captions: viewer.captions || []
        title: viewer.title
        onCloseRequested: viewer.closeRequested()
        onSpringBackRequested: {
            springBack.stop()
            if (vm.dragOffset !== 0) {
                springBack.from = vm.dragOffset
                springBack.start()
            }
        }
        onDraggingChanged: if (dragging) springBack.stop()
        onNotice: text => snack.show(text, 2000)
    }

    NumberAnimation {
        id: springBack
        target: vm
        property: "dragOffset"
        to: 0
        duration: 220
        easing.type: Easing.OutCubic
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: vm.backgroundOpacity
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
        interactive: !vm.zoomed && !vm.dragging && count > 1
        model: viewer.urls
        currentIndex: vm.currentIndex
        onCurrentIndexChanged: vm.currentIndex = currentIndex
        Component.onCompleted: {
            vm.currentIndex = viewer.initialIndex // clamped to the gallery
            positionViewAtIndex(vm.currentIndex, ListView.Beginning)
        }

        delegate: ImageViewerPage {
            width: pager.width
            height: pager.height
            url: modelData
            current: ListView.isCurrentItem
            viewerModel: vm
            onTapped: viewer.closeRequested()
            onMenuRequested: (x, y) => {
                if (vm.copying)
                    return
                menu.popup(viewer, x, y)
            }
        }
    }

    ViewerTopBar {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        color: Qt.rgba(0, 0, 0, 0.35 * vm.backgroundOpacity)
        title: vm.barTitle
        titleKey: "imageViewerTitle"
        onCloseClicked: viewer.closeRequested()
        opacity: vm.chromeVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }

    Rectangle {
        objectName: "imageViewerCaption"
        visible: vm.caption.length > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: captionText.implicitHeight + 24
        color: Qt.rgba(0, 0, 0, 0.5 * vm.backgroundOpacity)
        opacity: vm.chromeVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
        Text {
            id: captionText
            anchors.centerIn: parent
            width: parent.width - 32
            text: vm.caption
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
        }
    }

    AppMenu {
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
            onTriggered: vm.copyCurrent()
        }
    }

    ViewerSnackBar { id: snack }
}
