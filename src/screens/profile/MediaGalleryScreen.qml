import QtQuick
import QtQuick.Controls
import Kova

// What the signed-in user and one other user exchanged, in three tabs that keep their
// pages while the user moves between them: "Mídia", "Links" and "Documentos". The page
// that opens it draws the bar with "Mídia, links e documentos" above it.
RoutedScreen {
    id: screen
    objectName: "mediaGalleryScreen"
    readonly property string contact: routeArguments.contact !== undefined ? routeArguments.contact : ""

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    TabBar {
        id: tabs
        objectName: "galleryTabs"
        anchors.left: parent.left
        anchors.right: parent.right
        currentIndex: swipe.currentIndex
        Repeater {
            model: ["Mídia", "Links", "Documentos"]
            TabButton {
                required property string modelData
                required property int index
                objectName: "galleryTab." + index
                contentItem: Text {
                    text: modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    color: tabs.currentIndex === index ? AppTheme.primary : AppTheme.onSurfaceVariant
                    font.family: AppTheme.body.family
                    font.pixelSize: AppTheme.body.pixelSize
                    font.weight: Font.Bold
                }
            }
        }
    }

    SwipeView {
        id: swipe
        objectName: "gallerySwipe"
        anchors.top: tabs.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentIndex: tabs.currentIndex
        clip: true
        // Opened on a given tab: shown there at once, without sliding.
        Component.onCompleted: {
            const first = screen.routeArguments.tab
            if (first === undefined || first <= 0 || first >= 3)
                return
            const bar = tabs.contentItem
            const duration = bar.highlightMoveDuration
            bar.highlightMoveDuration = 0
            setCurrentIndex(first)
            contentItem.positionViewAtIndex(first, ListView.Beginning)
            restoreTabMove.duration = duration
            restoreTabMove.start()
        }
        Timer {
            id: restoreTabMove
            property int duration: 250
            interval: 300
            onTriggered: tabs.contentItem.highlightMoveDuration = duration
        }
        Repeater {
            model: ["media", "links", "docs"]
            Loader {
                required property string modelData
                required property int index
                // Each tab loads once it is first shown, and keeps what it loaded.
                active: SwipeView.isCurrentItem || item !== null
                sourceComponent: SharedMediaTabView {
                    contact: screen.contact
                    tab: modelData
                }
            }
        }
    }
}
