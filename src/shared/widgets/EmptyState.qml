import QtQuick
import QtQuick.Controls
import Kova

// The placeholder of an empty list: an icon, a title, an optional subtitle and, when both
// `actionLabel` and `actionEnabled` are given, a button that emits `action`.
Column {
    id: emptyState
    required property string icon
    required property string title
    property string subtitle: ""
    property string actionLabel: ""
    property bool actionEnabled: false
    signal action()

    spacing: 12
    width: parent ? Math.min(parent.width - 48, 420) : 360

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        glyph: emptyState.icon
        size: 56
        color: AppTheme.onSurfaceVariant
        opacity: 0.7
    }

    Text {
        objectName: "emptyStateTitle"
        width: parent.width
        text: emptyState.title
        textFormat: Text.PlainText
        font: AppTheme.title
        color: AppTheme.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Text {
        objectName: "emptyStateSubtitle"
        width: parent.width
        visible: emptyState.subtitle.length > 0
        text: emptyState.subtitle
        textFormat: Text.PlainText
        font: AppTheme.body
        color: AppTheme.onSurfaceVariant
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    AbstractButton {
        id: actionButton
        objectName: "emptyStateAction"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: emptyState.actionLabel.length > 0 && emptyState.actionEnabled
        text: emptyState.actionLabel
        hoverEnabled: true
        implicitHeight: Math.round(40 * AppTheme.fontScale)
        implicitWidth: actionText.implicitWidth + 48
        onClicked: emptyState.action()

        contentItem: Text {
            id: actionText
            text: actionButton.text
            textFormat: Text.PlainText
            color: AppTheme.onPrimary
            font.family: AppTheme.body.family
            font.pixelSize: AppTheme.body.pixelSize
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: height / 2
            color: actionButton.down ? Qt.darker(AppTheme.primary, 1.1) : AppTheme.primary
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
