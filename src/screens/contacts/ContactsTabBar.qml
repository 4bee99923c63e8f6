import QtQuick
import QtQuick.Controls
import Kova

// The tab bar of the contacts pages: equal tabs; each checked tab draws its own underline.
TabBar {
    id: bar
    background: Rectangle { color: AppTheme.surface }
    contentItem: ListView {
        model: bar.contentModel
        currentIndex: bar.currentIndex
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        interactive: false
        spacing: bar.spacing
    }
}
