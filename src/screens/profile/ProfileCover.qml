import QtQuick
import Kova

// The 150-px cover of a profile card: the picture at `url`, or the default cover while it
// loads, when it fails and when there is none, on a pale green.
Rectangle {
    id: cover
    property string url: ""
    property bool tappable: false
    signal tap()

    height: 150
    color: "#EEF8F4"
    clip: true

    Image {
        anchors.fill: parent
        source: "image://asset/profile_cover_default.png"
        fillMode: Image.PreserveAspectCrop
        visible: !picture.item || picture.item.status !== Image.Ready
    }
    Loader {
        id: picture
        anchors.fill: parent
        active: cover.url.length > 0
        sourceComponent: AuthImage {
            url: cover.url
            fit: Image.PreserveAspectCrop
            placeholder: Item {}
            errorBuilder: Item {}
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: cover.tappable && cover.url.length > 0
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: cover.tap()
    }
}
