import QtQuick
import Kova

// The round avatar of a user or a group: the picture at `imageUrl` once it has loaded,
// otherwise (while it loads, when it fails, when there is none) the initials of `name` on a
// diagonal gradient derived from the name (drawn by AvatarFace, from a texture its look
// shares with every avatar alike). `diameter` (above zero) overrides `size`. An avatar that
// takes taps is a TappableAvatar.
//
// The picture comes from the "kova-avatar" image provider already cut to a circle, so both
// renderers draw it as a plain image, and the engine's picture cache gives a picture that
// was shown before at once, from the avatar's first frame.
AvatarFace {
    id: avatar

    readonly property bool showsPicture: picture.status === Image.Ready

    fontFamily: AppTheme.fontFamily
    initialsShown: !showsPicture

    // The picture, shown only once it is there: nothing of it is drawn while it loads or
    // after it failed. Without an address no load starts.
    Image {
        id: picture
        objectName: "avatarPicture"
        anchors.fill: parent
        visible: avatar.showsPicture
        asynchronous: true
        smooth: true
        source: avatar.pictureSource
        sourceSize.width: Math.ceil(avatar.edge * 2)
        sourceSize.height: Math.ceil(avatar.edge * 2)
    }
}
