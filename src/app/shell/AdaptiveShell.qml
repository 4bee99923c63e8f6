import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The frame of every shell page: the desktop shell on a window of 720 pixels or more,
// else the narrow shell. The routed views live in one stack that moves between the
// frames' slots, so a switch keeps the open page.
RoutedScreen {
    id: shellRoot
    objectName: "adaptiveShell"
    readonly property bool desktop: Breakpoints.isDesktop(Window.width > 0 ? Window.width : width)

    ShellViewModel {
        id: shell
        navigation: shellRoot.navigation
        location: shellRoot.navigation ? shellRoot.navigation.shellLocation : ""
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ShellAudioBar {
            Layout.fillWidth: true
            shell: shell
        }

        DesktopShell {
            id: desktopFrame
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: shellRoot.desktop
            shell: shell
            navigation: shellRoot.navigation
        }

        // Made only while the window is narrow (a wide window never builds it) and let go
        // when it widens; the routed stack stays, so the open page is kept.
        Loader {
            id: narrowFrame
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: !shellRoot.desktop
            visible: active
            // By its file, so that a wide window's start does not load its types either.
            source: "NarrowShell.qml"
            onLoaded: item.shell = shell
        }
    }

    RoutedStackView {
        id: routedStack
        objectName: "shellStack"
        parent: shellRoot.desktop ? (shell.routedScreenInMainPane ? desktopFrame.mainSlot : desktopFrame.sidebarSlot)
                                  : (narrowFrame.item ? narrowFrame.item.bodySlot : null)
        anchors.fill: parent
        navigation: shellRoot.navigation
        shellStack: true
        desktop: shellRoot.desktop
    }
}
