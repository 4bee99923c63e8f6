import QtQuick
import "BubbleFixtures.js" as Fixtures

// Bubbles by what they hold: a long code block, emoji only, a long wrapping text, and
// selection mode (selected and not).
BubbleGalleryPage {
    fixtures: Fixtures.contents
}
