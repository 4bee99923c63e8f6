import QtQuick
import "BubbleFixtures.js" as Fixtures

// Bubbles around media bodies: a server picture (no server here: the broken-picture box),
// an own picture not yet sent, a PDF and another file, an HTML report and bot buttons.
BubbleGalleryPage {
    fixtures: Fixtures.bodies
}
