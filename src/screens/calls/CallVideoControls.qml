import QtQuick
import QtQuick.Layouts
import Kova

// The control row over video: mute, camera, switch camera, add, end. It fades with the
// overlay and takes no touches while hidden; a touch on it keeps the overlay up.
Item {
    id: controls
    required property var viewModel
    required property var glyphs

    objectName: "callVideoControls"
    height: row.implicitHeight
    opacity: viewModel.hudVisible ? 1 : 0
    enabled: viewModel.hudVisible
    Behavior on opacity { NumberAnimation { duration: 250 } }

    MouseArea {
        anchors.fill: parent
        onPressed: mouse => { controls.viewModel.bumpHud(); mouse.accepted = false }
    }

    RowLayout {
        id: row
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 560)
        Item { Layout.fillWidth: true }
        CallToggleButton {
            objectName: "callMute"
            overlay: true
            glyph: controls.viewModel.muted ? controls.glyphs.micOff : controls.glyphs.mic
            label: controls.viewModel.muted ? AppLocalizations.callMuted : AppLocalizations.callMicrophone
            active: !controls.viewModel.muted
            onPressed: controls.viewModel.toggleMute()
        }
        Item { Layout.fillWidth: true }
        CallToggleButton {
            objectName: "callCamera"
            overlay: true
            glyph: controls.viewModel.cameraOff ? controls.glyphs.videocamOff : controls.glyphs.videocam
            label: controls.viewModel.cameraOff ? AppLocalizations.callCameraOff : AppLocalizations.callCamera
            active: !controls.viewModel.cameraOff
            onPressed: controls.viewModel.toggleVideo()
        }
        Item { Layout.fillWidth: true }
        CallToggleButton {
            objectName: "callSwitchCamera"
            overlay: true
            glyph: controls.glyphs.switchCamera
            label: AppLocalizations.callSwitchCamera
            active: true
            onPressed: controls.viewModel.switchCamera()
        }
        Item { Layout.fillWidth: true; visible: controls.viewModel.canAddParticipant }
        CallToggleButton {
            objectName: "callAddParticipant"
            visible: controls.viewModel.canAddParticipant
            overlay: true
            glyph: controls.glyphs.personAdd
            label: AppLocalizations.callAdd
            onPressed: controls.viewModel.addParticipant()
        }
        Item { Layout.fillWidth: true }
        CallButton {
            objectName: "callEnd"
            glyph: controls.glyphs.callEnd
            color: "#EF4444"
            tooltip: AppLocalizations.callEnd
            onPressed: controls.viewModel.end()
        }
        Item { Layout.fillWidth: true }
    }
}
