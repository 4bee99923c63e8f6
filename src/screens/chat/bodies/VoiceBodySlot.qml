import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kova

// The body of a voice message: the round play button, the position slider with the status
// and time line under it, and the speed chip, in one row 180 to 270 px wide. What it shows
// follows VoiceMessagePlayer, which follows the one application-wide player; playback goes
// on when the list destroys this delegate.
Item {
    id: voice
    objectName: "messageBody.voiceSlot"

    property real maxWidth: 270
    property var messageId
    property double conversationId: 0
    property string sender: ""
    property string status: "sent"
    property var fileName
    property string body: ""
    property var audioDuration
    property bool audioPlayed: false
    property bool outgoing: false
    property bool isDirect: false
    // The mini player's first line for someone else's message (their name), and its second
    // line (the conversation's title).
    property string senderLabel: ""
    property string chatTitle: ""
    property color foreground: AppTheme.onSurface

    readonly property alias player: player
    readonly property color accent: "#20A078"

    implicitWidth: Math.max(180, Math.min(270, maxWidth))
    implicitHeight: 48
    width: implicitWidth
    height: implicitHeight

    function faded(colour, alpha) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * alpha)
    }

    AppIcons { id: icons }

    VoiceMessagePlayer {
        id: player
        messageId: voice.messageId
        conversationId: voice.conversationId
        sender: voice.sender
        status: voice.status
        fileName: voice.fileName
        body: voice.body
        audioDuration: voice.audioDuration
        audioPlayed: voice.audioPlayed
        outgoing: voice.outgoing
        isDirect: voice.isDirect
        ownLabel: AppLocalizations.voiceOwnLabel
        label: voice.outgoing ? AppLocalizations.voiceOwnLabel
                              : (voice.senderLabel.length > 0 ? voice.senderLabel : voice.chatTitle)
        title: voice.chatTitle
    }

    // The play button: a 38 px circle.
    Rectangle {
        id: button
        objectName: "voice.button"
        width: 38
        height: 38
        radius: 19
        anchors.verticalCenter: parent.verticalCenter
        color: voice.faded(voice.foreground, 0.14)
        Accessible.role: Accessible.Button
        Accessible.name: AppLocalizations.voicePlay

        BusyIndicator {
            objectName: "voice.ring"
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: running
            running: player.button === "ring"
            Material.accent: voice.foreground
        }
        AppIcon {
            objectName: "voice.icon"
            anchors.centerIn: parent
            visible: player.button !== "ring"
            size: 24
            color: voice.foreground
            glyph: player.button === "pause" ? icons.pause
                 : player.button === "play" ? icons.playArrow : icons.download
        }
        TapHandler {
            onTapped: player.tap()
        }
    }

    // The slider and the line under it.
    Item {
        id: middle
        anchors.left: button.right
        anchors.leftMargin: 8
        anchors.right: chip.visible ? chip.left : parent.right
        anchors.rightMargin: chip.visible ? 6 : 0
        anchors.verticalCenter: parent.verticalCenter
        height: 40

        Slider {
            id: slider
            objectName: "voice.slider"
            width: parent.width
            height: 22
            padding: 0
            from: 0
            to: player.sliderMaximum
            enabled: player.sliderEnabled
            // While dragged the slider holds its own value; on release it seeks there and
            // follows the player again.
            value: player.sliderValue
            onPressedChanged: {
                if (pressed)
                    return
                player.seek(value)
                value = Qt.binding(() => player.sliderValue)
            }
            readonly property color thumbColour: player.unplayedMark ? voice.accent : voice.foreground

            background: Item {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - 1.5
                width: slider.availableWidth
                height: 3
                Rectangle {
                    anchors.fill: parent
                    radius: 1.5
                    color: voice.faded(voice.foreground, 0.28)
                }
                Rectangle {
                    width: slider.visualPosition * parent.width
                    height: parent.height
                    radius: 1.5
                    color: voice.foreground
                }
            }
            handle: Item {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - 12)
                y: slider.topPadding + slider.availableHeight / 2 - 6
                width: 12
                height: 12
                Rectangle {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    radius: 12
                    visible: slider.pressed || slider.hovered
                    color: voice.faded(slider.thumbColour, 0.16)
                }
                Rectangle {
                    objectName: "voice.thumb"
                    anchors.fill: parent
                    radius: 6
                    color: slider.thumbColour
                }
            }
        }

        Text {
            objectName: "voice.status"
            anchors.top: slider.bottom
            anchors.topMargin: 2
            width: parent.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font: AppTheme.label
            color: voice.faded(voice.foreground, 0.75)
            text: {
                switch (player.statusKind) {
                case "error": return AppLocalizations.voiceLoadFailed
                case "queued": return AppLocalizations.voiceAwaitingConnection
                case "sending": return AppLocalizations.voiceSending
                case "download": return AppLocalizations.voiceTapToDownload
                case "audio": return AppLocalizations.voiceAudio
                default: return player.timeText
                }
            }
        }
    }

    // The speed chip, once the file is here.
    Rectangle {
        id: chip
        objectName: "voice.speed"
        visible: player.hasLocalFile
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: speedText.implicitWidth + 16
        height: speedText.implicitHeight + 8
        radius: 10
        color: voice.faded(voice.foreground, 0.14)
        Accessible.role: Accessible.Button
        Accessible.name: AppLocalizations.voiceSpeed

        Text {
            id: speedText
            anchors.centerIn: parent
            text: player.speedLabel
            textFormat: Text.PlainText
            font.family: AppTheme.label.family
            font.pixelSize: AppTheme.label.pixelSize
            font.weight: 600
            color: voice.foreground
        }
        TapHandler {
            onTapped: player.cycleSpeed()
        }
    }
}
