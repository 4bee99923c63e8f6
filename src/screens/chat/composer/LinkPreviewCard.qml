import QtQuick
import QtQuick.Controls
import Kova

// The card of a link preview: the picture (16:9, cropped), the site name, the title and
// the description, each only when present. `preview` is the card data the view-models
// give ("url", "siteName", "title", "description", "imageUrl", "hasContent"); a preview
// without content draws nothing. With `tappable` the whole card emits `tapped`.
Item {
    id: card
    objectName: "linkPreviewCard"
    property var preview: ({})
    property real maxWidth: -1
    property bool tappable: false
    signal tapped(string url)

    readonly property bool hasContent: !!preview && preview.hasContent === true
    readonly property string imageUrl: hasContent && preview.imageUrl ? preview.imageUrl : ""

    visible: hasContent
    implicitWidth: maxWidth > 0 ? maxWidth : 320
    width: maxWidth > 0 ? Math.min(maxWidth, parent ? parent.width : maxWidth) : (parent ? parent.width : implicitWidth)
    implicitHeight: hasContent ? box.height + 6 : 0
    height: implicitHeight

    Rectangle {
        id: box
        width: parent.width
        height: content.height
        radius: 10
        color: pressArea.pressed ? Qt.darker(AppTheme.surfaceContainer, 1.05) : AppTheme.surfaceContainer
        clip: true

        Column {
            id: content
            width: parent.width

            AuthImage {
                id: picture
                objectName: "linkPreviewCard.image"
                visible: card.imageUrl !== "" && status !== Image.Error
                url: card.imageUrl
                width: parent.width
                height: visible ? Math.round(width * 9 / 16) : 0
                errorBuilder: Component { Item {} }
            }

            Column {
                width: parent.width
                topPadding: 8
                bottomPadding: 10
                leftPadding: 12
                rightPadding: 12
                spacing: 2

                Label {
                    objectName: "linkPreviewCard.siteName"
                    visible: text !== ""
                    width: parent.width - 24
                    text: card.hasContent ? card.preview.siteName : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppTheme.primary
                    font.family: AppTheme.label.family
                    font.pixelSize: AppTheme.label.pixelSize
                    font.weight: Font.DemiBold
                }
                Label {
                    objectName: "linkPreviewCard.title"
                    visible: text !== ""
                    width: parent.width - 24
                    text: card.hasContent ? card.preview.title : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    color: AppTheme.onSurface
                    font.family: AppTheme.body.family
                    font.pixelSize: AppTheme.body.pixelSize
                    font.weight: Font.DemiBold
                }
                Label {
                    objectName: "linkPreviewCard.description"
                    visible: text !== ""
                    width: parent.width - 24
                    text: card.hasContent ? card.preview.description : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 3
                    color: AppTheme.onSurfaceVariant
                    font: AppTheme.bodySmall
                }
            }
        }

        MouseArea {
            id: pressArea
            anchors.fill: parent
            enabled: card.tappable
            cursorShape: card.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: card.tapped(card.preview.url)
        }
    }
}
