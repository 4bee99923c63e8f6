// The floor of the start-up figures: a bare Qt Quick Controls sign-in form (a window, a
// title, two text fields and a button) with no logic of its own, run by Qt's `qml` tool.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
    width: 1024
    height: 700
    visible: true
    title: "Sign in"

    ColumnLayout {
        anchors.centerIn: parent
        width: 320
        spacing: 12

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Sign in"
            font.pixelSize: 24
        }
        TextField {
            Layout.fillWidth: true
            placeholderText: "User name"
        }
        TextField {
            Layout.fillWidth: true
            placeholderText: "Password"
            echoMode: TextInput.Password
        }
        Button {
            Layout.fillWidth: true
            text: "Sign in"
            highlighted: true
        }
    }
}
