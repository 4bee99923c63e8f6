import QtQuick
import QtQuick.Controls
import Kova

// An HTML report full screen: in the web view (which runs no script and loads nothing from
// the network), or, when the web view cannot be used, in the simplified view with "Abrir no
// navegador". Links ask before they open.
Rectangle {
    id: screen
    property string html: ""
    property string title: ""
    // the simplified view from the start (when the web engine is known to be unusable)
    property bool simplified: false
    signal closeRequested()

    objectName: "htmlViewerScreen"
    color: AppTheme.surface
    focus: true
    Keys.onEscapePressed: event => { event.accepted = true; screen.closeRequested() }

    AppIcons { id: icons }

    HtmlReportModel {
        id: vm
        html: screen.html
        title: screen.title
        onConfirmLink: url => confirm.ask(url)
        onNotice: text => snack.show(text)
    }

    ViewerTopBar {
        id: bar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        color: AppTheme.surface
        foreground: AppTheme.onSurface
        title: vm.displayTitle
        titleKey: "htmlViewerTitle"
        onCloseClicked: screen.closeRequested()
    }

    Loader {
        id: body
        objectName: "htmlViewerBody"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        onStatusChanged: if (status === Loader.Error) screen.simplified = true
        onLoaded: {
            if (item.failed)
                item.failed.connect(() => screen.simplified = true)
        }
    }
    // the web view's file is only loaded here, so the engine starts on first use
    function showBody() {
        body.setSource(screen.simplified ? "HtmlReportFallback.qml" : "HtmlReportWebView.qml", {"model": vm})
    }
    Component.onCompleted: showBody()
    onSimplifiedChanged: showBody()

    AppDialog {
        id: confirm
        objectName: "htmlLinkConfirm"
        property string url: ""
        function ask(link) {
            url = link
            open()
        }
        width: Math.min(parent ? parent.width - 48 : 400, 400)
        title: "Abrir link externo?"
        contentItem: Text {
            text: confirm.url
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 4
            elide: Text.ElideRight
            color: AppTheme.onSurface
            font: AppTheme.body
        }
        footer: DialogButtonBox {
            background: null
            Button {
                objectName: "htmlLinkCancel"
                text: "Cancelar"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "htmlLinkOpen"
                text: "Abrir"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: vm.openConfirmed(url)
    }

    ViewerSnackBar { id: snack }
}
