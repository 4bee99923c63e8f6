import QtQuick
import Kova

// The group video layout: a two-column grid with one tile per participant sending media and
// one for the user's own camera, under the fading control row.
Rectangle {
    id: layout
    required property var viewModel
    required property var glyphs

    objectName: "callGroupLayout"
    color: "#0B141A"

    TapHandler {
        onTapped: layout.viewModel.toggleHud()
    }

    GridView {
        id: grid
        objectName: "callGroupGrid"
        anchors.fill: parent
        anchors.margins: 4
        cellWidth: Math.floor(width / 2)
        cellHeight: Math.floor(cellWidth / 0.75)
        clip: true
        model: layout.viewModel.groupTiles
        delegate: Item {
            required property var modelData
            objectName: "groupTile:" + modelData.key
            width: grid.cellWidth
            height: grid.cellHeight
            Rectangle {
                anchors.fill: parent
                anchors.margins: 2
                radius: 10
                color: Qt.rgba(0, 0, 0, 0.26)
                clip: true
                CallVideoView {
                    anchors.fill: parent
                    visible: modelData.hasVideo
                    viewModel: layout.viewModel
                    source: modelData.key
                    mirrored: modelData.mirrored
                }
                Avatar {
                    visible: !modelData.hasVideo
                    anchors.centerIn: parent
                    name: modelData.username
                    diameter: 56
                }
                Text {
                    x: 6
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 6
                    width: parent.width - 12
                    text: modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: AppTheme.label
                    color: "white"
                    style: Text.Raised
                    styleColor: Qt.rgba(0, 0, 0, 0.6)
                }
            }
        }
    }

    CallVideoControls {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        viewModel: layout.viewModel
        glyphs: layout.glyphs
    }
}
