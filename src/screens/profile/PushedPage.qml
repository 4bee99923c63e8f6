import QtQuick
import QtQuick.Controls
import Kova

// A page laid over a profile page on its own stack: a bar with the back arrow and the
// title, then the screen `screenName` (its registered view, or the placeholder of a screen
// still to come) with its arguments. `closed` asks the stack to go back.
// A view that opens pages of its own under this bar takes the back first: its `goBack()`
// answers true when it closed one of them.
Item {
    id: page
    property string screenName: ""
    property string title: ""
    property var arguments: ({})
    property var navigation: null
    signal closed()

    AppIcons { id: icons }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: AppTheme.appBarHeight
        color: AppTheme.surface
        z: 1
        ToolButton {
            id: back
            objectName: "pushedPageBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { glyph: icons.arrowBack; size: 22 }
            onClicked: page.goBack()
        }
        Text {
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            // A view may name the page itself (`pageTitle`).
            text: view.item && view.item.pageTitle !== undefined ? view.item.pageTitle : page.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppTheme.onSurface
            font.family: AppTheme.title.family
            font.pixelSize: AppTheme.title.pixelSize
            font.weight: Font.Bold
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: AppTheme.dividerThickness
            color: AppTheme.divider
        }
    }

    Loader {
        id: view
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
    // The view gets its arguments before it completes (once the stack has set this page's).
    Component.onCompleted: Qt.callLater(page.load)
    function load() {
        const properties = { routeArguments: page.arguments, navigation: page.navigation }
        if (!ScreenRegistry.hasView(page.screenName))
            properties.screenName = page.screenName
        view.setSource(ScreenRegistry.viewFor(page.screenName), properties)
    }

    function goBack() {
        const item = view.item
        if (!(item && typeof item.goBack === "function" && item.goBack()))
            page.closed()
    }

    Keys.onEscapePressed: page.goBack()
}
