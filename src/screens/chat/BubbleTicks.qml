import QtQuick
import Kova

// The delivery label after an own message's time. BubbleParts makes it only for a message
// that shows it.
StatusTicks {
    required property BubbleFrame frame

    objectName: "bubble.ticks"
    status: frame.tickStatus
    baseColor: frame.foreground
}
