import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The bar that replaces the composer's field while a voice message is recorded: the delete
// button, the pulsing red dot, the elapsed time, the strip of the microphone's last 28
// levels and the send button. It exists only while recording: the clock starts when it is
// made, and removing it stops its timers (the recorder belongs to the conversation's
// controller and stops only through cancel or send).
Rectangle {
    id: bar
    objectName: "recordingBar"

    signal cancelRequested()
    signal sendRequested()

    readonly property string glyphDelete: "\ue92e" // outlined waste bin
    readonly property string glyphSend: "\ue163"
    readonly property alias strip: strip
    readonly property alias stopwatch: stopwatch

    /// One microphone level (0 to 1).
    function pushLevel(level) {
        strip.pushLevel(level)
    }

    color: AppTheme.surface
    implicitHeight: row.implicitHeight + 12

    RecordingStopwatch { id: stopwatch }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.topMargin: 6
        anchors.rightMargin: 8
        anchors.bottomMargin: 6
        spacing: 0

        ToolButton {
            objectName: "recordingBar.cancel"
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            ToolTip.visible: hovered
            ToolTip.text: AppLocalizations.composerCancelRecording
            Accessible.name: AppLocalizations.composerCancelRecording
            contentItem: AppIcon { glyph: bar.glyphDelete; size: 22; color: AppTheme.error }
            onClicked: bar.cancelRequested()
        }

        // The live dot: opacity 0.3 to 1 and scale 0.8 to 1.15, back and forth in 800 ms.
        Rectangle {
            id: dot
            objectName: "recordingBar.dot"
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
            radius: 5
            color: AppTheme.error
            property real pulse: 0
            opacity: 0.3 + 0.7 * pulse
            scale: 0.8 + 0.35 * pulse
            SequentialAnimation on pulse {
                loops: Animation.Infinite
                NumberAnimation { from: 0; to: 1; duration: 800; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 1; to: 0; duration: 800; easing.type: Easing.InOutQuad }
            }
        }

        Item { Layout.preferredWidth: 10 }

        Text {
            objectName: "recordingBar.clock"
            Layout.preferredWidth: 46
            text: stopwatch.text
            textFormat: Text.PlainText
            font: AppTheme.bodyLarge
            color: AppTheme.onSurface
            horizontalAlignment: Text.AlignHCenter
        }

        Item { Layout.preferredWidth: 6 }

        RecordingLevelStrip {
            id: strip
            objectName: "recordingBar.levels"
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            activeColor: AppTheme.primary
            idleColor: Qt.rgba(AppTheme.onSurfaceVariant.r, AppTheme.onSurfaceVariant.g,
                               AppTheme.onSurfaceVariant.b, 0.4)
            // The idle wave's phase, 0 to 1 every 900 ms.
            NumberAnimation on phase {
                from: 0
                to: 1
                duration: 900
                loops: Animation.Infinite
                running: strip.idle
            }
        }

        Item { Layout.preferredWidth: 6 }

        RoundButton {
            objectName: "recordingBar.send"
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            Accessible.name: AppLocalizations.composerSendAudio
            background: Rectangle { radius: 22; color: AppTheme.primary }
            contentItem: AppIcon { glyph: bar.glyphSend; size: 20; color: AppTheme.onPrimary }
            onClicked: bar.sendRequested()
        }
    }
}
