import QtQuick
import Kova

// An Avatar that takes taps while `tappable` is set (`tap`): the pointer turns to a hand
// over it, and the disc darkens a little under the pointer and more while pressed. Lists
// show many plain avatars, so the ink and the taps are made only here, and only while the
// avatar is tappable.
Avatar {
    id: avatar
    property bool tappable: false
    signal tap()

    Loader {
        anchors.fill: parent
        active: avatar.tappable
        sourceComponent: Item {
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "black"
                opacity: touch.pressed ? 0.18 : (touch.containsMouse ? 0.08 : 0)
            }

            MouseArea {
                id: touch
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: avatar.tap()
            }
        }
    }
}
