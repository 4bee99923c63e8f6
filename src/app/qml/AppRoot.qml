import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kova

// The application's view: the routed screens of the root navigator, in the light or dark
// theme the settings select.
Item {
    id: appRoot
    objectName: "appRoot"
    readonly property alias navigation: navigationHost

    Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    Material.primary: AppTheme.primary
    Material.background: AppTheme.background
    Material.foreground: AppTheme.onSurface

    NavigationHost {
        id: navigationHost
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.Linear } }
    }

    RoutedStackView {
        id: rootStack
        objectName: "rootStack"
        anchors.fill: parent
        navigation: navigationHost
        desktop: Breakpoints.isDesktop(appRoot.width)
    }

    UpdateDialogs {}
}
