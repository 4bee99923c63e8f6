import QtQuick
import "BubbleFixtures.js" as Fixtures

// The bubble frame around text bodies: own and other people's bubbles, runs, a group
// sender, forwarded labels, the reply quote slot, every delivery label and the highlight.
BubbleGalleryPage {
    fixtures: Fixtures.frames
}
