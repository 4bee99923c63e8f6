import QtQuick
import QtQuick.Controls
import Kova

// The screen of a call in progress. A voice call shows the participant and the controls on
// the theme's surface; a video call shows the remote video with a movable self view, or a
// grid when more than one other participant sends media.
RoutedScreen {
    id: screen
    objectName: "activeCallScreen"

    CallGlyphs { id: callGlyphs }

    ActiveCallViewModel {
        id: callModel
        call: screen.routeArguments.call
        onLeaveRequested: screen.leave()
        onInviteSheetRequested: inviteSheet.open()
        onCloseSheetRequested: inviteSheet.close()
        onSnack: (text, durationMs) => snackBar.show(text, durationMs)
    }

    function leave() {
        if (!navigation)
            return
        if (navigation.canPop)
            navigation.pop()
        else
            navigation.go("/")
    }

    onWidthChanged: callModel.setWindowGeometry(width, height, 0, 0)
    onHeightChanged: callModel.setWindowGeometry(width, height, 0, 0)
    Component.onCompleted: callModel.setWindowGeometry(width, height, 0, 0)

    Loader {
        anchors.fill: parent
        sourceComponent: !callModel.isVideo ? voiceLayout : (callModel.isGroup ? groupLayout : oneToOneLayout)
    }

    Component {
        id: voiceLayout
        CallVoiceLayout { viewModel: callModel; glyphs: callGlyphs }
    }
    Component {
        id: oneToOneLayout
        CallVideoLayout { viewModel: callModel; glyphs: callGlyphs }
    }
    Component {
        id: groupLayout
        CallGroupLayout { viewModel: callModel; glyphs: callGlyphs }
    }

    CallInviteSheet {
        id: inviteSheet
        parent: screen
        viewModel: callModel
        screenWidth: screen.width
        screenHeight: screen.height
    }

    CallSnackBar { id: snackBar }
}
