import QtQuick
import Kova

// The strip of the conversation list while there is no network; zero height otherwise
// (and until the network monitor has spoken). Height changes slide over 180 ms.
Item {
    id: banner
    width: parent ? parent.width : implicitWidth
    implicitHeight: status.online || !strip.item ? 0 : strip.item.implicitHeight + 12
    height: implicitHeight
    clip: true

    Behavior on implicitHeight {
        NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
    }

    OnlineStatusWatch { id: status }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.surfaceContainerHighest
    }

    // The icon and the message, made only while there is no network: online (most starts)
    // nothing of them is created or laid out, and they go at once when the network is back.
    Loader {
        id: strip
        anchors.top: parent.top
        anchors.topMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        active: !status.online
        sourceComponent: Row {
            objectName: "offlineBannerRow"
            width: Math.min(implicitWidth, banner.width - 24)
            spacing: 6

            AppIcons { id: icons }

            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: icons.cloudOff
                size: 14
                color: AppTheme.onSurfaceVariant
            }

            Text {
                id: message
                objectName: "offlineBannerText"
                // The text's width on one line, measured apart: a wrapped text's own implicit
                // width follows the width given to it (a binding loop).
                width: Math.min(Math.ceil(oneLine.advanceWidth) + 1, banner.width - 44)
                text: "Sem ligação — as mensagens serão enviadas quando a Internet voltar"
                textFormat: Text.PlainText
                font.family: AppTheme.caption.family
                font.pixelSize: AppTheme.caption.pixelSize
                font.weight: Font.DemiBold
                color: AppTheme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap

                TextMetrics {
                    id: oneLine
                    text: message.text
                    font: message.font
                }
            }
        }
    }
}
