import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kova

// A modal bottom sheet over the window with a drag handle. With `fraction` above 0 it
// takes that share of the window's height and the handle drags it between
// `minFraction` and `maxFraction` (dragging below the least closes it); with 0 it takes
// the height its content asks for, at most 90 % of the window. The content goes in
// `sheetContent` and is made only while the sheet is open.
Popup {
    id: sheet
    property real fraction: 0
    property real minFraction: 0.3
    property real maxFraction: 0.9
    property Component sheetContent
    readonly property alias loadedContent: contentLoader.item
    readonly property real hostWidth: Overlay.overlay ? Overlay.overlay.width : 0
    readonly property real hostHeight: Overlay.overlay ? Overlay.overlay.height : 0
    property real dragFraction: fraction

    Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: hostWidth
    height: fraction > 0 ? Math.round(hostHeight * dragFraction)
                         : Math.min(hostHeight * 0.9, (contentLoader.item ? contentLoader.item.implicitHeight : 0) + 28)
    x: 0
    y: hostHeight - height
    onAboutToShow: dragFraction = fraction
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 } }

    background: Rectangle {
        color: AppTheme.surfaceContainer
        radius: 16
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 16
            color: parent.color
        }
    }

    contentItem: Item {
        Item {
            id: handleArea
            objectName: "bottomSheet.handle"
            width: parent.width
            height: 24
            Rectangle {
                anchors.centerIn: parent
                width: 32
                height: 4
                radius: 2
                color: AppTheme.onSurfaceVariant
                opacity: 0.4
            }
            DragHandler {
                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                property real startFraction: 0
                onActiveChanged: {
                    if (active) {
                        startFraction = sheet.dragFraction
                    } else if (sheet.fraction > 0 && sheet.dragFraction <= sheet.minFraction - 0.01) {
                        sheet.close()
                    } else if (sheet.fraction <= 0 && translation.y > 80) {
                        sheet.close()
                    }
                }
                onTranslationChanged: {
                    if (!active || sheet.fraction <= 0 || sheet.hostHeight <= 0)
                        return
                    const wanted = startFraction - translation.y / sheet.hostHeight
                    sheet.dragFraction = Math.max(sheet.minFraction - 0.05, Math.min(sheet.maxFraction, wanted))
                }
            }
        }
        Loader {
            id: contentLoader
            anchors.top: handleArea.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            active: sheet.opened || sheet.visible
            sourceComponent: sheet.sheetContent
        }
    }
}
