import QtQuick
import Kova

// The one-to-one video layout: the main video filling the window (or the participant's
// picture while there is none), shades and the title over it, the movable self view and
// the control row. A tap the controls and the self view do not take shows or hides them.
Rectangle {
    id: layout
    required property var viewModel
    required property var glyphs

    objectName: "callVideoLayout"
    color: "#0B141A"

    TapHandler {
        onTapped: layout.viewModel.toggleHud()
    }

    CallVideoView {
        objectName: "callMainVideo"
        anchors.fill: parent
        visible: layout.viewModel.mainShowsVideo
        viewModel: layout.viewModel
        source: layout.viewModel.mainSource
        mirrored: layout.viewModel.mainSource === "local"
    }

    Column {
        objectName: "callVideoPlaceholder"
        visible: !layout.viewModel.mainShowsVideo
        anchors.centerIn: parent
        spacing: 0
        Avatar {
            anchors.horizontalCenter: parent.horizontalCenter
            name: layout.viewModel.title
            imageUrl: layout.viewModel.peerAvatarUrl
            diameter: 110
        }
        Item { width: 1; height: 14 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: layout.viewModel.title
            textFormat: Text.PlainText
            font.family: AppTheme.headlineSmall.family
            font.pixelSize: AppTheme.headlineSmall.pixelSize
            font.weight: Font.DemiBold
            color: "white"
        }
        Item { width: 1; height: 4 }
        Text {
            objectName: "callStatus"
            anchors.horizontalCenter: parent.horizontalCenter
            text: layout.viewModel.statusLabel
            textFormat: Text.PlainText
            font: AppTheme.body
            color: Qt.rgba(1, 1, 1, 0.7)
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 120
        opacity: layout.viewModel.hudVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.54) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 140
        opacity: layout.viewModel.hudVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.54) }
        }
    }

    Column {
        visible: layout.viewModel.mainShowsVideo
        x: 16
        y: 12
        width: Math.max(0, layout.width - 16 - 172)
        opacity: layout.viewModel.hudVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
        Text {
            objectName: "callVideoTitle"
            width: parent.width
            text: layout.viewModel.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.titleSmall.family
            font.pixelSize: 17 * AppTheme.fontScale
            font.weight: Font.DemiBold
            color: "white"
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.5)
        }
        Text {
            width: parent.width
            text: layout.viewModel.statusLabel
            textFormat: Text.PlainText
            font: AppTheme.label
            color: Qt.rgba(1, 1, 1, 0.7)
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.5)
        }
    }

    // The self view: dragged anywhere, it comes to rest in the nearest corner.
    Rectangle {
        id: selfView
        objectName: "callSelfView"
        visible: layout.viewModel.selfViewShown
        x: layout.viewModel.previewX
        y: layout.viewModel.previewY
        width: layout.viewModel.previewWidth
        height: layout.viewModel.previewHeight
        radius: 12
        color: "black"
        Behavior on x { enabled: !layout.viewModel.dragging; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on y { enabled: !layout.viewModel.dragging; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on height { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

        CallVideoView {
            anchors.fill: parent
            anchors.margins: 1
            viewModel: layout.viewModel
            source: layout.viewModel.selfSource
            mirrored: layout.viewModel.selfSource === "local"
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.35)
        }
        TapHandler {
            onSingleTapped: layout.viewModel.previewTap()
            onDoubleTapped: layout.viewModel.previewDoubleTap()
        }
        DragHandler {
            id: drag
            target: null
            property point last: Qt.point(0, 0)
            onActiveChanged: {
                if (active) {
                    last = Qt.point(0, 0)
                    layout.viewModel.previewPanStart()
                } else {
                    layout.viewModel.previewPanEnd()
                }
            }
            onTranslationChanged: {
                if (!active)
                    return
                layout.viewModel.previewPanUpdate(translation.x - last.x, translation.y - last.y)
                last = Qt.point(translation.x, translation.y)
            }
        }
    }

    CallVideoControls {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        viewModel: layout.viewModel
        glyphs: layout.glyphs
    }
}
