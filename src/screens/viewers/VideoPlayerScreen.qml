import QtQuick
import QtQuick.Controls
import QtMultimedia
import Kova

// A downloaded video, full screen on black: it plays at once, with play or pause, a seek
// bar and the time at the bottom, hidden 3 s after the last play, tap or drag while it
// plays. When the player cannot open or show the file, an error page offers to download
// the attachment again (once) or to open the file with another application.
// Escape closes the screen, Space plays or pauses.
Rectangle {
    id: screen
    property string localPath: ""
    property string fileName: ""
    property var messageId: 0
    property var fileSize
    signal closeRequested()

    function close() {
        vm.close()
        screen.closeRequested()
    }

    objectName: "videoPlayerScreen"
    color: "black"
    focus: true
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape) {
            event.accepted = true
            screen.close()
        } else if (event.key === Qt.Key_Space) {
            event.accepted = true
            if (!event.isAutoRepeat)
                vm.togglePlayPause()
        }
    }

    AppIcons { id: icons }

    VideoPlayerModel {
        id: vm
        objectName: "videoPlayerModel"
        localPath: screen.localPath
        fileName: screen.fileName
        messageId: screen.messageId
        fileSize: screen.fileSize
        videoOutput: output
        onNotice: text => snack.show(text)
    }

    readonly property bool showingError: vm.errorText.length > 0
    readonly property bool showingVideo: !showingError && !vm.loading && vm.hasPlayer

    // The picture, centred in its own proportions; the whole area toggles the controls.
    Item {
        id: videoArea
        objectName: "video_area"
        anchors.fill: parent
        visible: screen.showingVideo

        VideoOutput {
            id: output
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectFit
        }
        MouseArea {
            anchors.fill: parent
            onClicked: vm.tapVideo()
        }

        Item {
            id: strip
            objectName: "video_controles"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 64
            opacity: vm.controlsVisible ? 1 : 0
            enabled: vm.controlsVisible
            Behavior on opacity { NumberAnimation { duration: 180 } }

            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
                }
            }

            ToolButton {
                id: playButton
                objectName: "video_play_pause"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.NoFocus
                readonly property string shownIcon: vm.completed ? "replay" : vm.playing ? "pause" : "play"
                contentItem: AppIcon {
                    glyph: vm.completed ? icons.replay : vm.playing ? icons.pause : icons.playArrow
                    size: 34
                    color: "white"
                }
                onClicked: vm.togglePlayPause()
            }

            Slider {
                id: bar
                objectName: "video_barra"
                anchors.left: playButton.right
                anchors.leftMargin: 4
                anchors.right: timeText.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                height: 28
                padding: 0
                focusPolicy: Qt.NoFocus
                from: 0
                to: vm.barTo
                value: vm.barValue
                enabled: vm.seekable
                onPressedChanged: {
                    if (pressed) {
                        vm.dragStarted()
                        vm.dragMoved(value)
                        return
                    }
                    vm.dragEnded(value)
                    value = Qt.binding(() => vm.barValue)
                }
                onMoved: vm.dragMoved(value)

                background: Item {
                    x: bar.leftPadding
                    y: bar.topPadding + bar.availableHeight / 2 - 1.5
                    width: bar.availableWidth
                    height: 3
                    Rectangle {
                        anchors.fill: parent
                        radius: 1.5
                        color: Qt.rgba(1, 1, 1, 0.3)
                    }
                    Rectangle {
                        width: bar.visualPosition * parent.width
                        height: parent.height
                        radius: 1.5
                        color: "white"
                    }
                }
                handle: Rectangle {
                    x: bar.leftPadding + bar.visualPosition * (bar.availableWidth - width)
                    y: bar.topPadding + bar.availableHeight / 2 - height / 2
                    width: 14
                    height: 14
                    radius: 7
                    color: "white"
                }
            }

            // Every digit as wide as a zero, so the bar does not twitch as the time runs.
            TextMetrics {
                id: timeWidth
                font: timeText.font
                text: vm.timeText.replace(/[0-9]/g, "0")
            }
            Text {
                id: timeText
                objectName: "video_tempo"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: Math.ceil(Math.max(implicitWidth, timeWidth.advanceWidth))
                horizontalAlignment: Text.AlignRight
                text: vm.timeText
                textFormat: Text.PlainText
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
        }
    }

    BusyRing {
        objectName: "video_carregando"
        anchors.centerIn: parent
        size: 36
        stroke: 3
        color: "white"
        visible: !screen.showingError && !screen.showingVideo
    }

    ViewerErrorBody {
        objectName: "video_erro"
        anchors.fill: parent
        anchors.topMargin: topBar.height
        visible: screen.showingError
        glyph: icons.videocamOff
        text: vm.errorText
        detail: vm.errorDetail
        retryOffered: vm.retryOffered
        retryKey: "video_tentar_de_novo"
        openKey: "video_abrir_no_sistema"
        // the keys stay with the screen, not with a clicked button
        onRetry: { vm.downloadAgain(); screen.forceActiveFocus() }
        onOpenWithSystem: { vm.openWithSystem(); screen.forceActiveFocus() }
    }

    ViewerTopBar {
        id: topBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        z: 2
        title: vm.displayTitle
        titleKey: "video_player_title"
        color: Qt.rgba(0, 0, 0, 0.35)
        foreground: "white"
        onCloseClicked: screen.close()
        ToolButton {
            objectName: "video_abrir_no_sistema_appbar"
            visible: !screen.showingError
            focusPolicy: Qt.NoFocus
            contentItem: AppIcon { glyph: icons.openInNew; size: 24; color: "white" }
            ToolTip.visible: hovered
            ToolTip.text: "Abrir com outro app"
            onClicked: vm.openWithSystem()
        }
    }

    ViewerSnackBar { id: snack }
}
