import QtQuick
import QtQuick.Controls
import Kova

// The sheet of contacts that can be invited into the call; a row closes it with that
// contact, dismissing it chooses nobody.
Popup {
    id: sheet
    objectName: "callInviteSheet"
    required property var viewModel
    property real screenWidth: 400
    property real screenHeight: 600
    property string choice: ""

    modal: true
    width: Math.min(screenWidth, 560)
    x: (screenWidth - width) / 2
    y: screenHeight - height
    height: Math.min(implicitHeight, screenHeight)
    padding: 0
    topPadding: 16
    bottomPadding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: { choice = ""; candidates.model = viewModel.inviteCandidates }
    onClosed: viewModel.inviteChosen(choice)

    background: Rectangle {
        color: "#111B21"
        radius: 18
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 18
            color: parent.color
        }
    }

    contentItem: Column {
        Text {
            x: 20
            visible: candidates.count > 0
            bottomPadding: 8
            text: AppLocalizations.callInviteTitle
            textFormat: Text.PlainText
            font.family: AppTheme.bodyLarge.family
            font.pixelSize: AppTheme.bodyLarge.pixelSize
            font.weight: Font.DemiBold
            color: "white"
        }
        Text {
            objectName: "callInviteNobody"
            visible: candidates.count === 0
            x: 24
            width: parent.width - 48
            topPadding: 8
            bottomPadding: 24
            text: AppLocalizations.callInviteNobody
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppTheme.body
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        ListView {
            id: candidates
            width: parent.width
            height: Math.min(contentHeight, sheet.screenHeight * 0.6)
            interactive: contentHeight > height
            clip: true
            delegate: ItemDelegate {
                required property var modelData
                objectName: "inviteCandidate:" + modelData.username
                width: candidates.width
                height: 52
                contentItem: Row {
                    spacing: 14
                    Avatar {
                        anchors.verticalCenter: parent.verticalCenter
                        name: modelData.name
                        diameter: 36
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.name
                        textFormat: Text.PlainText
                        font.family: AppTheme.body.family
                        font.pixelSize: 14.5 * AppTheme.fontScale
                        color: "white"
                    }
                }
                onClicked: {
                    sheet.choice = modelData.username
                    sheet.close()
                }
            }
        }
    }
}
