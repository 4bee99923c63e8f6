import QtQuick
import Kova

// The body of one message inside its bubble. The kind is chosen in C++
// (MessageBodyContent.kind): a text (the kind most messages are) is drawn by the body's own
// MessageTextBody; one Loader shows the body of any other kind from its table of kinds.
// The properties mirror the timeline model's roles; `outgoing` is the user's own message,
// `foreground` the bubble's text colour. In `selectionMode` no control of the body reacts
// (the row around it takes the taps). Texts for the snack bar come out as `notice`; the
// viewers belong to the screen and are asked for with the *Requested signals. A screen that
// gives its MessageBodyHost as `host` has both handled there: the notices show in its snack
// bar (for as long as each asks) and the viewers open through it.
//
// A chat makes many bodies, so each holds only what its message has: the preview card, the
// bot buttons and the body of its kind are made by Loaders when there is something to show.
Column {
    id: root

    property var messageId
    property string msgType: "text"
    property string body
    property var caption
    property var fileName
    property var fileMime
    property var fileSize
    property var localPath
    property string status: "sent"
    property string sender
    property var integrationPayload
    // The preview the server attached to a text message's link (the timeline's JSON map).
    property var linkPreview
    property bool outgoing: false
    // Voice messages: the conversation, the message's own duration in seconds and played
    // mark, whether the conversation is direct, the sender's label and the conversation's
    // title (the mini player's lines).
    property double conversationId: 0
    property var audioDuration
    property bool audioPlayed: false
    property bool isDirect: false
    property string senderLabel
    property string chatTitle
    property bool selectionMode: false
    property var mentions: ({})
    // The widest the body may grow (the bubble's content box less its padding).
    property real maxWidth: 494
    property color foreground: outgoing ? "white" : AppTheme.onSurface
    // The bubble's fill, painted over the corners of pictures to round them.
    property color backdrop: "transparent"
    // Whether a video's poster opens the in-app player (`videoRequested`); off, the poster
    // downloads the video and hands it to the system's application, as "Reproduzir" does.
    // The chat screen turns it on.
    property bool videoPlayerEnabled: false
    // The screen's MessageBodyHost, or null when the screen handles the signals itself.
    property var host: null
    // The message's history key, which the host's gallery opens at.
    property string messageKey

    readonly property alias kind: chooser.kind
    readonly property alias info: chooser

    signal notice(string text)
    signal mentionTapped(string username)
    signal imageRequested(string url, string caption)
    signal pdfRequested(string path, string title)
    signal htmlReportRequested(string html, string title)
    signal videoRequested(string path, var messageId, var fileSize, string fileName)

    enabled: !root.selectionMode

    // A text for the snack bar, shown for `ms` milliseconds (0: the bar's usual 4 s).
    function tell(text, ms) {
        root.notice(text)
        if (root.host)
            root.host.showNotice(text, ms)
    }

    onImageRequested: (url, caption) => { if (root.host) root.host.openImage(url, caption, root.messageKey) }
    onPdfRequested: (path, title) => { if (root.host) root.host.openPdf(path, title) }
    onHtmlReportRequested: (html, title) => { if (root.host) root.host.openHtmlReport(html, title) }
    onVideoRequested: (path, id, size, name) => { if (root.host) root.host.openVideo(path, id, size, name) }

    // Every kind other than text has a body of its own (the table in the Loader below).
    readonly property bool kindBody: chooser.kind !== "text"

    // A text message's link preview, when the server attached one with something to show:
    // the card above the text; a tap on the card opens the address.
    Loader {
        id: preview
        objectName: "messageBody.linkPreview"
        active: chooser.hasLinkPreview
        visible: active
        sourceComponent: LinkPreviewCard {
            preview: chooser.linkPreviewCard
            maxWidth: 320
            width: Math.min(320, root.maxWidth)
            tappable: true
            onTapped: url => {
                const failure = chooser.openLinkPreview(url)
                if (failure !== "")
                    root.tell(failure, 0)
            }
        }
    }

    // A text; empty (and hidden) for a message of another kind.
    MessageTextBody {
        id: textBody
        visible: !root.kindBody
        maxWidth: root.maxWidth
        text: !root.kindBody ? root.body : ""
        color: root.foreground
        // the theme's link colour is the own bubble's own colour
        linkColor: root.outgoing ? root.foreground : AppTheme.primary
        mentions: root.mentions
        onNotice: (text, ms) => root.tell(text, ms)
        onMentionTapped: username => root.mentionTapped(username)
    }

    // The body of a kind other than text. Its table of kinds is made only for such a
    // message: a chat's bodies are mostly texts.
    Loader {
        id: loader
        objectName: "messageBody.loader"
        active: root.kindBody
        sourceComponent: Loader {
            sourceComponent: {
                switch (chooser.kind) {
                case "image": return imageBody
                case "file":
                case "video": return fileBody
                case "html": return htmlBody
                case "voice": return voiceBody
                default: return null
                }
            }

            Component {
                id: imageBody
                ImageBody {
                    maxWidth: root.maxWidth
                    backdrop: root.backdrop
                    info: chooser
                    foreground: root.foreground
                    mentions: root.mentions
                    onNotice: text => root.tell(text, 0)
                    onOpened: (url, caption) => root.imageRequested(url, caption)
                }
            }

            Component {
                id: fileBody
                FileBody {
                    maxWidth: root.maxWidth
                    backdrop: root.backdrop
                    info: chooser
                    foreground: root.foreground
                    mentions: root.mentions
                    messageId: root.messageId
                    fileName: root.fileName
                    fileMime: root.fileMime
                    fileSize: root.fileSize
                    videoPlayerEnabled: root.videoPlayerEnabled
                    onNotice: text => root.tell(text, 0)
                    onPdfRequested: (path, title) => root.pdfRequested(path, title)
                    onHtmlRequested: (html, title) => root.htmlReportRequested(html, title)
                    onVideoRequested: (path, id, size, name) => root.videoRequested(path, id, size, name)
                }
            }

            Component {
                id: htmlBody
                HtmlReportEntry {
                    maxWidth: root.maxWidth
                    info: chooser
                    foreground: root.foreground
                }
            }

            Component {
                id: voiceBody
                VoiceBodySlot {
                    maxWidth: root.maxWidth
                    messageId: root.messageId
                    conversationId: root.conversationId
                    sender: root.sender
                    status: root.status
                    fileName: root.fileName
                    body: root.body
                    audioDuration: root.audioDuration
                    audioPlayed: root.audioPlayed
                    outgoing: root.outgoing
                    isDirect: root.isDirect
                    senderLabel: root.senderLabel
                    chatTitle: root.chatTitle
                    foreground: root.foreground
                }
            }
        }
    }

    // Made only for a text that carries a payload: few messages have buttons.
    Loader {
        id: buttons
        active: root.msgType === "text" && root.integrationPayload !== undefined
                && root.integrationPayload !== null && root.integrationPayload !== ""
        // (An inactive Loader has no item, shows nothing and needs no width.)
        visible: item !== null && item.count > 0
        width: active ? Math.max(preview.width, textBody.width, loader.width, Math.min(240, root.maxWidth)) : 0
        sourceComponent: BotButtons {
            payload: root.integrationPayload
            messageId: root.messageId
            onNotice: text => root.tell(text, 0)
        }
    }

    // Declared after the Loaders that read it: its inputs are set and the kind worked out
    // before they make anything.
    MessageBodyContent {
        id: chooser
        messageId: root.messageId
        msgType: root.msgType
        body: root.body
        caption: root.caption
        fileName: root.fileName
        fileMime: root.fileMime
        fileSize: root.fileSize
        localPath: root.localPath
        outgoing: root.outgoing
        linkPreview: root.linkPreview
        onHtmlReportRequested: (html, title) => root.htmlReportRequested(html, title)
    }
}
