import QtQuick
import Kova

// The round button that jumps to the newest message mentioning the user.
Rectangle {
    id: button
    objectName: "mentionJumpButton"
    signal tapped()

    width: 40
    height: 40
    radius: 20
    color: "#20A078"
    border.width: 1
    border.color: Qt.rgba(0, 0, 0, 0.12)
    Accessible.role: Accessible.Button
    Accessible.name: "Ir para a menção"

    AppIcon {
        anchors.centerIn: parent
        size: 22
        glyph: "\ue0e6" // alternate email
        color: AppTheme.onPrimary
    }
    TapHandler {
        onTapped: button.tapped()
    }
}
