import QtQuick
import QtQuick.Layouts
import Kova

// The voice-call layout: recording badge, the participant, the status, the participant
// strip of a group, and the control row.
Rectangle {
    id: layout
    required property var viewModel
    required property var glyphs

    objectName: "callVoiceLayout"
    color: AppTheme.surface

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 0

        CallRecordingBadge {
            visible: layout.viewModel.isRecording
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 8
        }
        Item { Layout.fillHeight: true }
        Avatar {
            Layout.alignment: Qt.AlignHCenter
            name: layout.viewModel.title
            imageUrl: layout.viewModel.peerAvatarUrl
            diameter: 120
        }
        Text {
            objectName: "callTitle"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            Layout.maximumWidth: layout.width - 48
            text: layout.viewModel.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: AppTheme.headlineSmall
            color: AppTheme.onSurface
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            text: AppLocalizations.callVoiceLabel
            textFormat: Text.PlainText
            font: AppTheme.body
            color: AppTheme.onSurfaceVariant
        }
        Text {
            objectName: "callStatus"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            text: layout.viewModel.statusLabel
            textFormat: Text.PlainText
            font.family: AppTheme.body.family
            font.pixelSize: AppTheme.body.pixelSize
            font.weight: Font.DemiBold
            color: AppTheme.primary
        }
        Flow {
            objectName: "callRoster"
            visible: layout.viewModel.showsRoster
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            Layout.maximumWidth: layout.width - 48
            Layout.preferredWidth: Math.min(implicitWidth, layout.width - 48)
            spacing: 12
            Repeater {
                model: layout.viewModel.roster
                delegate: Column {
                    required property var modelData
                    objectName: "rosterEntry:" + modelData.username
                    width: 72
                    spacing: 4
                    Avatar {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: modelData.username
                        diameter: 44
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: AppTheme.label
                        color: AppTheme.onSurface
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            Layout.alignment: Qt.AlignHCenter
            Item { Layout.fillWidth: true }
            CallToggleButton {
                objectName: "callMute"
                glyph: layout.viewModel.muted ? layout.glyphs.micOff : layout.glyphs.mic
                label: layout.viewModel.muted ? AppLocalizations.callMuted : AppLocalizations.callMicrophone
                active: !layout.viewModel.muted
                onPressed: layout.viewModel.toggleMute()
            }
            Item { Layout.fillWidth: true }
            CallToggleButton {
                objectName: "callRecord"
                glyph: layout.viewModel.isRecording ? layout.glyphs.stopCircle : layout.glyphs.recordDot
                label: layout.viewModel.isRecording ? AppLocalizations.callStopRecording : AppLocalizations.callRecord
                active: layout.viewModel.isRecording
                activeColor: "#EF4444"
                onPressed: layout.viewModel.toggleRecording()
            }
            Item { Layout.fillWidth: true; visible: layout.viewModel.canAddParticipant }
            CallToggleButton {
                objectName: "callAddParticipant"
                visible: layout.viewModel.canAddParticipant
                glyph: layout.glyphs.personAdd
                label: AppLocalizations.callAdd
                onPressed: layout.viewModel.addParticipant()
            }
            Item { Layout.fillWidth: true }
            CallButton {
                objectName: "callEnd"
                glyph: layout.glyphs.callEnd
                color: "#EF4444"
                tooltip: AppLocalizations.callEnd
                onPressed: layout.viewModel.end()
            }
            Item { Layout.fillWidth: true }
            CallToggleButton {
                objectName: "callSpeaker"
                glyph: layout.viewModel.speakerOn ? layout.glyphs.volumeUp : layout.glyphs.volumeOff
                label: AppLocalizations.callSpeaker
                active: layout.viewModel.speakerOn
                onPressed: layout.viewModel.toggleSpeaker()
            }
            Item { Layout.fillWidth: true }
        }
    }
}
