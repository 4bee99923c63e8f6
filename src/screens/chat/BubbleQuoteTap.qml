import QtQuick
import Kova

// Taps on a bubble's reply quote: over the quote's slot (less the gap below the quote), it
// asks the bubble to tell of the tap (`replyQuoteTapped()`). BubbleParts makes it only for a
// quote that can be tapped.
Item {
    required property Item bubble
    // The slot that holds the quote, in the bubble's column.
    required property BubbleSlot quoteSlot

    x: quoteSlot.parent.x
    y: quoteSlot.parent.y + quoteSlot.y
    width: quoteSlot.width
    height: Math.max(0, quoteSlot.height - quoteSlot.gap)
    TapHandler {
        onTapped: bubble.replyQuoteTapped()
    }
}
