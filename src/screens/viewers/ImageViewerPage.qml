import QtQuick
import Kova

// One page of the picture viewer. The current page zooms (double tap: 2.5 times around the
// tapped point, or back; pinch), pans while zoomed and, unzoomed, follows a one-finger drag
// downwards that closes the viewer; any other page closes the viewer on a tap.
Item {
    id: page
    property string url: ""
    property bool current: false
    property ImageViewerModel viewerModel
    property point lastDoubleTapDown: Qt.point(-1, -1)
    signal tapped()
    signal menuRequested(real x, real y)

    AppIcons { id: icons }

    clip: true

    function resetZoom() {
        zoomAnimation.stop()
        content.scale = 1
        content.x = 0
        content.y = 0
    }

    Connections {
        target: page.viewerModel
        function onZoomResetRequested() { page.resetZoom() }
    }
    onCurrentChanged: if (!current) resetZoom()

    Item {
        id: shifted
        width: page.width
        height: page.height
        y: page.current && page.viewerModel ? page.viewerModel.dragOffset : 0

        Item {
            id: content
            width: page.width
            height: page.height
            transformOrigin: Item.TopLeft
            onScaleChanged: if (page.current && page.viewerModel) page.viewerModel.setScale(scale)

            AuthImage {
                id: picture
                objectName: "imageViewerPicture"
                anchors.fill: parent
                url: page.url
                fit: Image.PreserveAspectFit
                placeholder: Component {
                    Item {
                        BusyRing {
                            anchors.centerIn: parent
                            size: 36
                            stroke: 3
                            color: "white"
                        }
                    }
                }
                errorBuilder: Component {
                    Item {
                        AppIcon {
                            anchors.centerIn: parent
                            glyph: icons.brokenImage
                            size: 48
                            color: Qt.rgba(1, 1, 1, 0.54)
                        }
                    }
                }
            }
        }
    }

    ParallelAnimation {
        id: zoomAnimation
        property real toScale: 1
        property real toX: 0
        property real toY: 0
        NumberAnimation { target: content; property: "scale"; to: zoomAnimation.toScale; duration: 200; easing.type: Easing.OutCubic }
        NumberAnimation { target: content; property: "x"; to: zoomAnimation.toX; duration: 200; easing.type: Easing.OutCubic }
        NumberAnimation { target: content; property: "y"; to: zoomAnimation.toY; duration: 200; easing.type: Easing.OutCubic }
    }

    function toggleZoom() {
        zoomAnimation.stop()
        if (viewerModel.zoomed) {
            zoomAnimation.toScale = 1
            zoomAnimation.toX = 0
            zoomAnimation.toY = 0
        } else {
            if (lastDoubleTapDown.x < 0)
                return
            zoomAnimation.toScale = 2.5
            zoomAnimation.toX = -1.5 * lastDoubleTapDown.x
            zoomAnimation.toY = -1.5 * lastDoubleTapDown.y
        }
        zoomAnimation.start()
    }

    TapHandler {
        acceptedButtons: Qt.LeftButton
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onPressedChanged: if (pressed && tapCount >= 1) page.lastDoubleTapDown = point.position
        onTapped: (eventPoint, button) => {
            if (page.current && tapCount === 2) {
                page.lastDoubleTapDown = eventPoint.position
                page.toggleZoom()
            } else if (tapCount === 1) {
                singleTap.restart()
            }
        }
        onDoubleTapped: singleTap.stop()
        onLongPressed: if (page.current) page.menuRequested(point.scenePosition.x, point.scenePosition.y)
    }
    // a single tap closes only when no second tap follows
    Timer {
        id: singleTap
        interval: 300
        onTriggered: page.tapped()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: page.current
        onTapped: eventPoint => page.menuRequested(eventPoint.scenePosition.x, eventPoint.scenePosition.y)
    }

    PinchHandler {
        enabled: page.current
        target: content
        minimumScale: 1
        maximumScale: 6
        onActiveChanged: if (active) zoomAnimation.stop()
    }

    // panning a zoomed picture
    DragHandler {
        enabled: page.current && page.viewerModel && page.viewerModel.zoomed
        target: content
    }

    // the swipe that closes the viewer
    DragHandler {
        id: swipe
        enabled: page.current && page.viewerModel && !page.viewerModel.zoomed
        target: null
        xAxis.enabled: false
        property real lastY: 0
        onActiveChanged: {
            if (active) {
                zoomAnimation.stop()
                lastY = 0
                page.viewerModel.beginDrag(1)
            } else {
                page.viewerModel.endDrag(centroid.velocity.y)
            }
        }
        onTranslationChanged: {
            if (!active)
                return
            page.viewerModel.dragBy(translation.y - lastY, centroid.points.length)
            lastY = translation.y
        }
    }
}
