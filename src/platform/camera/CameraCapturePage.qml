import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtMultimedia
import Kova

// The camera page, over the whole window: the live viewfinder, the shutter ("Tirar foto", or
// "Gravar" and "Parar" with the running time for a video) and "Cancelar". Escape cancels.
// Where the camera is missing or fails, its message stands in place of the viewfinder and
// no shutter is offered. Always dark, as a viewfinder is.
FocusScope {
    id: page
    objectName: "cameraCapturePage"
    required property CameraCapture capture

    readonly property bool software: GraphicsInfo.api === GraphicsInfo.Software

    anchors.fill: parent
    z: 10000
    focus: true
    Material.theme: Material.Dark
    Keys.onEscapePressed: capture.cancel()

    AppIcons { id: icons }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }
    // Nothing under the page takes a click or a wheel turn while it is open.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    Item {
        id: viewfinderArea
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: controls.top

        Loader {
            id: picture
            objectName: "cameraViewfinder"
            anchors.fill: parent
            visible: page.capture.message === ""
            sourceComponent: page.software ? paintedPicture : videoOutput
        }
        Component {
            id: videoOutput
            VideoOutput { fillMode: VideoOutput.PreserveAspectFit }
        }
        Component {
            id: paintedPicture
            VideoPicture { crop: false }
        }
        Binding {
            target: page.capture
            property: "viewfinderSink"
            value: picture.item ? picture.item.videoSink : null
        }

        BusyIndicator {
            anchors.centerIn: parent
            running: page.capture.starting || page.capture.saving
            visible: running
        }

        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            spacing: 12
            visible: page.capture.message !== ""
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: icons.videocamOff
                size: 48
                color: "white"
            }
            Text {
                objectName: "cameraMessage"
                width: parent.width
                text: page.capture.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: "white"
                font: AppTheme.bodyLarge
            }
        }

        Rectangle {
            objectName: "cameraElapsed"
            visible: page.capture.recording
            anchors.top: parent.top
            anchors.topMargin: 16
            anchors.horizontalCenter: parent.horizontalCenter
            width: elapsedRow.implicitWidth + 24
            height: 32
            radius: 16
            color: "#99000000"
            Row {
                id: elapsedRow
                anchors.centerIn: parent
                spacing: 8
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: 5
                    color: "#e53935"
                }
                Text {
                    objectName: "cameraElapsedText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.capture.elapsedText
                    textFormat: Text.PlainText
                    color: "white"
                    font: AppTheme.bodyLarge
                }
            }
        }
    }

    Item {
        id: controls
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 112

        Button {
            objectName: "cameraCancel"
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            text: "Cancelar"
            font.capitalization: Font.MixedCase
            Material.foreground: "white"
            Accessible.name: text
            onClicked: page.capture.cancel()
        }

        // The shutter: a white disc for a photo, a red one to record, a red square to stop.
        AbstractButton {
            id: shutter
            objectName: "cameraShutter"
            anchors.centerIn: parent
            width: 72
            height: 72
            visible: page.capture.message === ""
            enabled: page.capture.canShoot
            text: page.capture.shutterLabel
            Accessible.name: text
            Accessible.role: Accessible.Button
            ToolTip.visible: hovered
            ToolTip.text: text
            ToolTip.delay: 500
            hoverEnabled: true
            onClicked: page.capture.shutter()
            background: Rectangle {
                radius: width / 2
                color: "transparent"
                border.color: "white"
                border.width: 4
                opacity: shutter.enabled ? 1 : 0.4
            }
            contentItem: Item {
                Rectangle {
                    anchors.centerIn: parent
                    readonly property bool stop: page.capture.recording
                    width: stop ? 28 : 56
                    height: width
                    radius: stop ? 6 : width / 2
                    color: page.capture.videoMode ? "#e53935" : "white"
                    opacity: shutter.pressed ? 0.7 : (shutter.enabled ? 1 : 0.4)
                }
            }
        }
    }
}
