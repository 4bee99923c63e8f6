import QtQuick
import Kova

// A picture on the server that only the signed-in user may load: fetched with the
// session's cookies (scoped by the cookie jar, so other hosts get none). `placeholder` is
// shown while it loads, `errorBuilder` when it fails (both optional components; they may
// read `url` and `errorString` of the AuthImage).
Item {
    id: authImage
    required property string url
    property int fit: Image.PreserveAspectCrop
    property Component placeholder: null
    property Component errorBuilder: null
    readonly property int status: picture.status
    readonly property string errorString: picture.status === Image.Error ? "Falha ao carregar a imagem" : ""

    AppIcons { id: icons }

    implicitWidth: picture.implicitWidth
    implicitHeight: picture.implicitHeight

    Image {
        id: picture
        objectName: "authImagePicture"
        anchors.fill: parent
        asynchronous: true
        cache: false
        fillMode: authImage.fit
        source: AuthImageSource.of(authImage.url)
        sourceSize.width: authImage.width > 0 ? Math.ceil(authImage.width * 2) : 0
        sourceSize.height: authImage.height > 0 ? Math.ceil(authImage.height * 2) : 0
    }

    Loader {
        anchors.fill: parent
        active: picture.status === Image.Loading
        sourceComponent: authImage.placeholder ? authImage.placeholder : defaultPlaceholder
    }

    Loader {
        anchors.fill: parent
        active: picture.status === Image.Error || picture.source.toString().length === 0
        sourceComponent: authImage.errorBuilder ? authImage.errorBuilder : defaultError
    }

    Component {
        id: defaultPlaceholder
        Item {
            BusyRing {
                anchors.centerIn: parent
                size: 24
                color: AppTheme.primary
            }
        }
    }

    Component {
        id: defaultError
        Rectangle {
            objectName: "authImageError"
            color: AppTheme.surfaceContainerHighest
            AppIcon {
                anchors.centerIn: parent
                glyph: icons.brokenImage
                size: Math.max(16, Math.min(40, Math.min(parent.width, parent.height) / 3))
                color: AppTheme.onSurfaceVariant
            }
        }
    }
}
