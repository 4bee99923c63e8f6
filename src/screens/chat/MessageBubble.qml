import QtQuick
import QtQuick.Window
import Kova

// One chat message as a bubble: the frame around a body. The body is the bubble's content
// (`MessageBubble { ...; MessageBody { ... } }`); the frame adds the forwarded label, the
// sender line, the reply quote slot, the footer (star, "editada", time, delivery label), the
// reaction slot, the avatar of other people's messages, the highlight flash, selection mode,
// long press, swipe to reply and the menu arrow. What it shows is worked out by BubbleFrame
// from the message's fields, named as the timeline model's roles.
//
// The body, the reply quote and the reactions fill the width the box gives them and tell
// their natural width through `implicitWidth`; the box grows to the widest of its lines, up
// to 520 px and the room the row has.
//
// A chat makes many bubbles: the parts a message seldom has are made only when it has them,
// and what the frame shows and where its parts go is worked out in C++ (BubbleFrame,
// BubbleParts, BubbleRow, BubbleSlot), not per bubble in script.
//
// Each gesture is off unless the screen asks for it (`...Enabled`). In selection mode one tap
// anywhere toggles the selection and nothing inside the bubble reacts: the frame swallows
// every press, and bodies turn their own pointer handlers off while `selectionMode` is set.
Item {
    id: bubble

    // The message (kept by the frame, which works out what the bubble shows).
    property alias messageId: frame.messageId
    property alias sender: frame.sender
    property alias msgType: frame.msgType
    property alias timestamp: frame.timestamp
    property alias status: frame.status
    property alias isRead: frame.isRead
    property alias audioPlayed: frame.audioPlayed
    property alias isFavorite: frame.isFavorite
    property alias editedFromId: frame.editedFromId
    property alias forwardedFrom: frame.forwardedFrom
    property alias forwardedFromDisplayName: frame.forwardedFromDisplayName
    property alias clientNonce: frame.clientNonce

    // Its place in the list. Whose message it is decides the look; a body's bindings run
    // before the bubble's own and read the look early, so the bindings a body reads
    // (`foreground`, `fill`, `bodyMaxWidth`) read `frame.isMine` first: QML then sets it from
    // the screen's binding at once, and the look is worked out once, for the right side.
    property bool isMine: false
    property alias startsRun: frame.startsRun
    property alias senderName: frame.senderName
    // The picture beside other people's messages: the sender's, unless the screen gives another.
    property string avatarUrl: frame.avatarUrl
    property bool selectionMode: false
    property bool selected: false
    property bool highlighted: false
    property bool desktop: Breakpoints.isDesktop(Window.width > 0 ? Window.width : width)

    // The gestures the screen wants.
    property bool longPressEnabled: false
    property bool swipeReplyEnabled: false
    property bool menuEnabled: false
    property bool retryEnabled: false
    property bool replyQuoteTappable: false

    default property alias content: body.data
    property alias replyQuote: quoteSlot.data
    property alias reactions: reactionSlot.data
    readonly property color foreground: frame.isMine, frame.foreground
    // The bubble's fill, and the widest the body may grow (the box less its padding).
    readonly property color fill: frame.isMine, frame.fill
    readonly property real bodyMaxWidth: frame.isMine, Math.max(0, Math.min(frame.maxWidth, row.width - frame.marginLeft - frame.marginRight - (frame.isMine ? 0 : row.avatarRoom)) - frame.paddingLeft - frame.paddingRight)
    readonly property alias frame: frame

    // Positions are in the window's coordinates (where the action panel is placed).
    signal longPressed(point position)
    signal toggleSelected()
    signal swipeReply(string key)
    signal openMenu(point position)
    signal retry()
    signal replyQuoteTapped()

    // The height follows it unless the screen sets one.
    implicitHeight: row.height

    // The row now shows another message (a list that reuses its rows): what the message
    // before set moving ends at once (the delivery label's cross-fade, a swipe sliding back).
    function settle() {
        if (parts.ticks)
            parts.ticks.showAtOnce()
        if (parts.swipeSign)
            parts.swipeSign.slideBack.stop()
        row.x = 0
    }

    function faded(colour, alpha) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * alpha)
    }

    // The swipe container: the row slides sideways over the reply sign and comes back.
    Item {
        id: swipeArea
        objectName: bubble.swipeReplyEnabled ? frame.swipeKey : ""
        x: bubble.selectionMode ? 30 : 0
        width: bubble.width - x
        height: row.height

        DragHandler {
            target: null
            enabled: bubble.swipeReplyEnabled && !bubble.selectionMode
            xAxis.enabled: true
            yAxis.enabled: false
            onTranslationChanged: {
                if (active)
                    row.x = Math.max(-swipeArea.width, Math.min(swipeArea.width, translation.x))
            }
            onActiveChanged: {
                if (active)
                    return
                if (Math.abs(row.x) >= swipeArea.width * 0.25)
                    bubble.swipeReply(frame.messageKey)
                if (parts.swipeSign)
                    parts.swipeSign.slideBack.restart()
            }
        }

        // The margined row on its highlight: the avatar of other people's messages and the box,
        // placed by the row from the frame's measures and the content's size.
        BubbleRow {
            id: row
            width: swipeArea.width
            frame: frame
            box: box
            content: column
            avatar: avatar

            Rectangle {
                anchors.fill: parent
                color: bubble.highlighted ? frame.highlightColor : "transparent"
                Behavior on color { ColorAnimation { duration: 350 } }
            }

            TapHandler {
                enabled: bubble.longPressEnabled && !bubble.selectionMode
                onLongPressed: bubble.longPressed(row.mapToItem(null, point.position))
            }

            Avatar {
                id: avatar
                objectName: "bubble.avatar"
                name: frame.avatarName
                imageUrl: bubble.avatarUrl
                size: AvatarSize.Medium
                diameter: 32
            }

            Item {
                id: box
                objectName: "bubbleContentBox"

                BubbleBackground {
                    anchors.fill: parent
                    anchors.margins: -spread
                    look: frame
                }

                HoverHandler {
                    id: hover
                    enabled: bubble.desktop && bubble.menuEnabled
                }

                // The lines, one under another; its implicit width is the widest line's.
                BubbleSlot {
                    id: column
                    arrangement: BubbleSlot.Column

                    // (BubbleParts puts the forwarded label above the sender line.)
                    Text {
                        id: senderLine
                        objectName: "bubble.sender"
                        visible: frame.showSender
                        // Its natural width up to the widest the lines may grow (the column
                        // is at least as wide as the name, up to that): known before the box
                        // settles, so the name is laid out at its width once.
                        width: Math.min(implicitWidth, bubble.bodyMaxWidth)
                        textFormat: Text.PlainText
                        text: frame.senderText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        bottomPadding: 2
                        font: AppTheme.captionDemiBold
                        color: AppTheme.primary
                    }

                    // The reply quote the screen puts here, with 6 px below it. Always there, so
                    // that what the screen puts in the slot shows by its own visibility; it
                    // takes no room while empty.
                    BubbleSlot {
                        id: quoteSlot
                        objectName: "bubble.replyQuote"
                        width: column.width
                        gap: 6
                    }

                    // The body: every child takes the column's width.
                    BubbleSlot {
                        id: body
                        objectName: "bubble.body"
                        width: column.width
                        fillWidth: true
                    }

                    Item { height: 4 }

                    BubbleSlot {
                        id: footer
                        objectName: "bubble.footer"
                        // Side by side, each centred across the row.
                        arrangement: BubbleSlot.Row
                        // (BubbleParts puts the star and the edited mark before the time, and the
                        // delivery or the retry label after it.)
                        Text {
                            id: timeText
                            objectName: "bubble.time"
                            textFormat: Text.PlainText
                            text: frame.timeText
                            // The room after the star or the edited mark, and before the delivery label.
                            leftPadding: frame.showEdited ? 6 : frame.showStar ? 4 : 0
                            rightPadding: frame.showDelivery ? 4 : 0
                            font: AppTheme.caption
                            color: frame.softForeground
                        }
                    }

                    BubbleSlot {
                        id: reactionSlot
                        objectName: "bubble.reactions"
                        width: column.width
                    }
                }

                // The menu arrow, pinned to the box's top-right corner. On a desktop layout it
                // shows only while the pointer is over the bubble, and exists only then (and
                // while it fades out): a chat makes many bubbles, and few are pointed at.
                Loader {
                    id: menuArrowSlot
                    // Whether the arrow shows at all (kept while it fades out).
                    property bool seen: false
                    active: bubble.menuEnabled && !bubble.selectionMode && (!bubble.desktop || hover.hovered || seen)
                    sourceComponent: AppIcon {
                        id: menuArrow
                        objectName: "bubble.menuArrow"
                        readonly property bool shown: !bubble.desktop || hover.hovered
                        enabled: shown
                        // The glyph centred in a 22 px square, at the box's right edge.
                        x: box.width - width
                        width: 22
                        height: 22
                        size: 18
                        glyph: "\ue5cf" // expand more
                        color: frame.faintForeground
                        // Made when the pointer comes: it starts hidden and fades in.
                        opacity: bubble.desktop ? 0 : 1
                        Component.onCompleted: opacity = Qt.binding(() => menuArrow.shown ? 1 : 0)
                        onOpacityChanged: menuArrowSlot.seen = opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 120 } }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onPressed: mouse => bubble.openMenu(mapToItem(null, mouse.x, mouse.y))
                        }
                    }
                }
            }
        }
    }

    // The parts a bubble seldom shows, made only while it shows them (a chat builds many
    // bubbles): the forwarded label, the footer's marks and labels, the reply sign under a
    // swiped row, the tap area over a reply quote, and in selection mode the background with
    // its check mark under the bubble and the tap area over it (one tap anywhere toggles the
    // selection; nothing below sees the press).
    BubbleParts {
        id: parts
        frame: frame
        bubble: bubble
        row: row
        senderLine: senderLine
        quoteSlot: quoteSlot
        time: timeText
        selectionMode: bubble.selectionMode
        quoteTappable: bubble.replyQuoteTappable && !bubble.selectionMode
    }

    // Declared last: QML sets its inputs before the parts above read what it works out.
    // It takes the theme's colours and follows them by itself.
    BubbleFrame {
        id: frame
        isMine: bubble.isMine
        canRetry: bubble.retryEnabled
    }
}
