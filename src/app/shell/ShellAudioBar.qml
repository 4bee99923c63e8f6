import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The shell's audio bar: the mini player of the loaded voice message. It takes no space
// while nothing is loaded (or the message failed). A tap on its text opens that message's
// conversation at the message (`shell.openAudioMessage(conversationId, messageId)`).
Item {
    id: bar
    objectName: "shellAudioBar"
    property var shell: null

    readonly property alias player: player

    visible: player.shown
    implicitHeight: player.shown ? content.implicitHeight : 0
    clip: true

    AudioMiniPlayerModel { id: player }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.surfaceContainerHighest
    }

    // The controls are made while a voice message is loaded: most starts never show the bar.
    Loader {
        id: content
        width: parent.width
        active: player.shown
        sourceComponent: ColumnLayout {
            spacing: 0

            AppIcons { id: icons }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.rightMargin: 4
                Layout.preferredHeight: 48
                spacing: 4

                ToolButton {
                    objectName: "miniPlayer.toggle"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    ToolTip.visible: hovered
                    ToolTip.text: player.playing ? AppLocalizations.audioPause : AppLocalizations.audioResume
                    Accessible.name: ToolTip.text
                    contentItem: AppIcon {
                        glyph: player.playing ? icons.pause : icons.playArrow
                        size: 24
                        color: AppTheme.primary
                    }
                    onClicked: player.toggle()
                }

                Item {
                    objectName: "miniPlayer.open"
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            objectName: "miniPlayer.label"
                            text: player.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: AppTheme.body.family
                            font.pixelSize: AppTheme.body.pixelSize
                            font.weight: 600
                            color: AppTheme.onSurface
                        }
                        Text {
                            objectName: "miniPlayer.title"
                            visible: player.title.length > 0
                            text: player.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: AppTheme.label
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                    TapHandler {
                        onTapped: {
                            if (bar.shell)
                                bar.shell.openAudioMessage(player.conversationId, player.messageId)
                        }
                    }
                }

                Text {
                    objectName: "miniPlayer.time"
                    text: player.timeText
                    textFormat: Text.PlainText
                    font: AppTheme.label
                    color: AppTheme.onSurfaceVariant
                }

                ToolButton {
                    objectName: "miniPlayer.close"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    ToolTip.visible: hovered
                    ToolTip.text: AppLocalizations.audioClose
                    Accessible.name: AppLocalizations.audioClose
                    contentItem: AppIcon { glyph: icons.close; size: 20; color: AppTheme.onSurfaceVariant }
                    onClicked: player.close()
                }
            }

            // The progress line: position ÷ duration.
            Rectangle {
                objectName: "miniPlayer.progress"
                Layout.fillWidth: true
                Layout.preferredHeight: 2
                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.2)
                Rectangle {
                    width: parent.width * player.progress
                    height: parent.height
                    color: AppTheme.primary
                }
            }
        }
    }
}
