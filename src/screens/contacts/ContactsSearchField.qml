import QtQuick
import QtQuick.Controls
import Kova

// The search field of the contacts page: a search icon in front and, while it holds text,
// a clear button at its end.
TextField {
    id: field
    signal cleared()

    AppIcons { id: icons }

    placeholderText: AppLocalizations.contactsSearchHint
    selectByMouse: true
    font: AppTheme.body
    color: AppTheme.onSurface
    placeholderTextColor: AppTheme.onSurfaceVariant
    leftPadding: 42
    rightPadding: clear.visible ? 42 : 14
    topPadding: 10
    bottomPadding: 10
    background: Rectangle {
        radius: 22
        color: AppTheme.surfaceContainer
        border.width: field.activeFocus ? 2 : 0
        border.color: AppTheme.primary
    }
    AppIcon {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        glyph: icons.search
        size: 20
        color: AppTheme.onSurfaceVariant
    }
    ToolButton {
        id: clear
        objectName: "contactsSearchClear"
        visible: field.text.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        contentItem: AppIcon { glyph: icons.close; size: 20; color: AppTheme.onSurfaceVariant }
        onClicked: field.cleared()
    }
}
