import QtQuick
import QtQuick.Controls
import Kova

// The simplified report view: a banner with "Abrir no navegador", then the report as rich
// text that fetches nothing (the model's sanitised copy; inline pictures only).
Item {
    id: fallback
    property HtmlReportModel model

    objectName: "htmlReportFallback"

    AppIcons { id: icons }

    Rectangle {
        id: banner
        anchors.left: parent.left
        anchors.right: parent.right
        height: bannerRow.implicitHeight + 20
        color: AppTheme.surfaceContainerHighest
        Row {
            id: bannerRow
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 24
            spacing: 10
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: icons.info
                size: 20
                color: AppTheme.onSurfaceVariant
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 30 - openButton.width - 20
                text: "Visual simplificado — toque em Abrir no navegador para ver completo."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.onSurfaceVariant
                font: AppTheme.bodySmall
            }
            Button {
                id: openButton
                objectName: "htmlOpenInBrowser"
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                text: "Abrir no navegador"
                onClicked: fallback.model.openInBrowser()
            }
        }
    }

    Flickable {
        id: scroller
        anchors.top: banner.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: Math.max(width, report.implicitWidth + 32)
        contentHeight: report.implicitHeight + 32
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar {}

        Text {
            id: report
            objectName: "htmlReportText"
            x: 16
            y: 16
            width: scroller.width - 32
            text: fallback.model ? fallback.model.simplifiedHtml : ""
            // the model's own sanitised rich text: no script, no remote resource
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            color: AppTheme.onSurface
            linkColor: AppTheme.primary
            font: AppTheme.body
            onLinkActivated: link => fallback.model.requestLink(link)
            HoverHandler {
                cursorShape: report.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }
    }
}
