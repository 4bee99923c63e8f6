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
// Each gesture is off unless the screen asks for it (`...Enabled`). In selection mode one tap
// anywhere toggles the selection and nothing inside the bubble reacts: the frame swallows
// every press, and bodies turn their own pointer handlers off while `selectionMode` is set.
Item {
    id: bubble

    // The message.
    property var messageId: null
    property string sender: ""
    property string msgType: "text"
    property date timestamp
    property string status: "sent"
    property bool isRead: false
    property bool audioPlayed: false
    property bool isFavorite: false
    property var editedFromId: null
    property string forwardedFrom: ""
    property string forwardedFromDisplayName: ""
    property string clientNonce: ""

    // Its place in the list.
    property bool isMine: false
    property bool startsRun: true
    property string senderName: ""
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
    readonly property color foreground: frame.foreground
    // The bubble's fill, and the widest the body may grow (the box less its padding).
    readonly property color fill: frame.fill
    readonly property real bodyMaxWidth: Math.max(0, Math.min(frame.maxWidth, box.room) - frame.paddingLeft - frame.paddingRight)
    readonly property alias frame: frame

    // Positions are in the window's coordinates (where the action panel is placed).
    signal longPressed(point position)
    signal toggleSelected()
    signal swipeReply(string key)
    signal openMenu(point position)
    signal retry()
    signal replyQuoteTapped()

    implicitHeight: row.height
    height: implicitHeight

    BubbleFrame {
        id: frame
        messageId: bubble.messageId
        sender: bubble.sender
        msgType: bubble.msgType
        timestamp: bubble.timestamp
        status: bubble.status
        isRead: bubble.isRead
        audioPlayed: bubble.audioPlayed
        isFavorite: bubble.isFavorite
        editedFromId: bubble.editedFromId
        forwardedFrom: bubble.forwardedFrom
        forwardedFromDisplayName: bubble.forwardedFromDisplayName
        clientNonce: bubble.clientNonce
        isMine: bubble.isMine
        startsRun: bubble.startsRun
        senderName: bubble.senderName
        canRetry: bubble.retryEnabled
        dark: AppTheme.isDark
        surfaceContainerHighest: AppTheme.surfaceContainerHighest
        onSurface: AppTheme.onSurface
        primary: AppTheme.primary
    }

    // What a slot's contents ask of the box: the natural width of the widest visible item,
    // and the lowest bottom edge of the visible items.
    function widestOf(items) {
        let widest = 0
        for (let i = 0; i < items.length; ++i) {
            if (items[i].visible)
                widest = Math.max(widest, items[i].implicitWidth)
        }
        return widest
    }
    function bottomOf(items) {
        let lowest = 0
        for (let i = 0; i < items.length; ++i) {
            if (items[i].visible)
                lowest = Math.max(lowest, items[i].y + items[i].height)
        }
        return lowest
    }

    // The row now shows another message (a list that reuses its rows): what the message
    // before set moving ends at once (the delivery label's cross-fade, a swipe sliding back).
    function settle() {
        if (ticksSlot.item)
            ticksSlot.item.showAtOnce()
        slideBack.stop()
        row.x = 0
    }

    function faded(colour, alpha) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * alpha)
    }

    // In selection mode: the row's background when selected, and its check mark. (The parts
    // a bubble seldom shows are made only when shown: a chat builds many bubbles.)
    Loader {
        anchors.fill: parent
        active: bubble.selectionMode
        sourceComponent: Item {
            Rectangle {
                anchors.fill: parent
                visible: bubble.selected
                color: frame.selectedColor
            }
            AppIcon {
                objectName: "bubble.selectionMark"
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                size: 22
                glyph: bubble.selected ? "\ue86c" : "\ue836" // check circle, empty radio circle
                color: bubble.selected ? AppTheme.primary : bubble.faded(AppTheme.onSurface, 0.4)
            }
        }
    }

    // The swipe container: the row slides sideways over the reply sign and comes back.
    Item {
        id: swipeArea
        objectName: bubble.swipeReplyEnabled ? frame.swipeKey : ""
        x: bubble.selectionMode ? 30 : 0
        width: bubble.width - x
        height: row.height

        Loader {
            active: row.x !== 0
            anchors.fill: parent
            sourceComponent: Item {
                Rectangle {
                    objectName: "bubble.swipeSign"
                    width: 36
                    height: 36
                    radius: 18
                    x: row.x > 0 ? 18 : parent.width - 18 - width
                    anchors.verticalCenter: parent.verticalCenter
                    color: bubble.faded(AppTheme.primary, 0.12)
                    AppIcon {
                        anchors.centerIn: parent
                        size: 20
                        glyph: "\ue15e" // reply
                        color: AppTheme.primary
                    }
                }
            }
        }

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
                slideBack.restart()
            }
        }
        NumberAnimation {
            id: slideBack
            target: row
            property: "x"
            to: 0
            duration: 180
            easing.type: Easing.OutCubic
        }

        // The margined row on its highlight: the avatar of other people's messages and the box.
        Item {
            id: row
            width: swipeArea.width
            height: frame.marginTop + box.height + frame.marginBottom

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
                objectName: "bubble.avatar"
                visible: !bubble.isMine
                x: frame.marginLeft
                y: box.y + box.height - height
                name: frame.avatarName
                imageUrl: bubble.avatarUrl
                size: AvatarSize.Medium
                diameter: 32
            }

            Item {
                id: box
                objectName: "bubbleContentBox"
                readonly property real room: row.width - frame.marginLeft - frame.marginRight - (bubble.isMine ? 0 : 40)
                readonly property real contentWidth: Math.max(forwarded.implicitWidth, senderLine.implicitWidth,
                                                              quoteSlot.implicitWidth, body.implicitWidth,
                                                              footer.implicitWidth, reactionSlot.implicitWidth)
                width: Math.max(0, Math.min(frame.maxWidth, room, contentWidth + frame.paddingLeft + frame.paddingRight))
                height: column.height + frame.paddingTop + frame.paddingBottom
                x: bubble.isMine ? row.width - frame.marginRight - width : frame.marginLeft + 40
                y: frame.marginTop

                BubbleBackground {
                    anchors.fill: parent
                    anchors.margins: -spread
                    color: frame.fill
                    borderColor: frame.borderColor
                    borderWidth: frame.borderWidth
                    radiusTopLeft: frame.radiusTopLeft
                    radiusTopRight: frame.radiusTopRight
                    radiusBottomRight: frame.radiusBottomRight
                    radiusBottomLeft: frame.radiusBottomLeft
                    shadowColor: frame.shadowColor
                    shadowOffsetY: frame.shadowOffsetY
                    shadowBlur: frame.shadowBlur
                }

                HoverHandler {
                    id: hover
                    enabled: bubble.desktop && bubble.menuEnabled
                }

                Column {
                    id: column
                    x: frame.paddingLeft
                    y: frame.paddingTop
                    width: box.width - frame.paddingLeft - frame.paddingRight

                    Loader {
                        id: forwarded
                        active: frame.showForwarded
                        width: column.width
                        sourceComponent: Item {
                            objectName: "bubble.forwarded"
                            // Measured apart from the lines, whose layout follows the box's width.
                            implicitWidth: 17 + Math.ceil(Math.max(forwardedFirstWidth.advanceWidth,
                                                                   forwardedGroupWidth.advanceWidth))
                            implicitHeight: forwardedLines.height + 4
                            TextMetrics {
                                id: forwardedFirstWidth
                                font: forwardedFirst.font
                                text: frame.forwardedFirstLine
                            }
                            TextMetrics {
                                id: forwardedGroupWidth
                                font: forwardedGroup.font
                                text: frame.forwardedGroupLine
                            }
                            AppIcon {
                                size: 13
                                glyph: "\ue15e" // reply
                                color: bubble.faded(frame.foreground, 0.7)
                                y: Math.max(0, (forwardedFirst.height - height) / 2)
                            }
                            Column {
                                id: forwardedLines
                                x: 17
                                width: parent.width - 17
                                Text {
                                    id: forwardedFirst
                                    objectName: "bubble.forwardedFirst"
                                    width: parent.width
                                    textFormat: Text.PlainText
                                    text: frame.forwardedFirstLine
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.family: AppTheme.caption.family
                                    font.pixelSize: AppTheme.caption.pixelSize
                                    font.italic: true
                                    color: bubble.faded(frame.foreground, 0.7)
                                }
                                Text {
                                    id: forwardedGroup
                                    objectName: "bubble.forwardedGroup"
                                    visible: text !== ""
                                    width: parent.width
                                    textFormat: Text.PlainText
                                    text: frame.forwardedGroupLine
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.family: AppTheme.caption.family
                                    font.pixelSize: AppTheme.caption.pixelSize
                                    font.italic: true
                                    color: bubble.faded(frame.foreground, 0.7)
                                }
                            }
                        }
                    }

                    Text {
                        id: senderLine
                        objectName: "bubble.sender"
                        visible: frame.showSender
                        width: Math.min(implicitWidth, column.width)
                        textFormat: Text.PlainText
                        text: frame.senderText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        bottomPadding: 2
                        font.family: AppTheme.caption.family
                        font.pixelSize: AppTheme.caption.pixelSize
                        font.weight: Font.DemiBold
                        color: AppTheme.primary
                    }

                    // The reply quote the screen puts here, with 6 px below it.
                    // Always there, so that what the screen puts in the slot shows by its own
                    // visibility; it takes no room while empty.
                    Item {
                        width: column.width
                        height: quoteSlot.height > 0 ? quoteSlot.height + 6 : 0
                        Item {
                            id: quoteSlot
                            objectName: "bubble.replyQuote"
                            width: parent.width
                            height: bubble.bottomOf(children)
                            implicitWidth: bubble.widestOf(children)
                        }
                        Loader {
                            anchors.fill: quoteSlot
                            active: bubble.replyQuoteTappable && !bubble.selectionMode
                            sourceComponent: Item {
                                TapHandler {
                                    onTapped: bubble.replyQuoteTapped()
                                }
                            }
                        }
                    }

                    // The body: every child takes the column's width.
                    Item {
                        id: body
                        objectName: "bubble.body"
                        width: column.width
                        implicitWidth: bubble.widestOf(children)
                        height: bubble.bottomOf(children)
                        onChildrenChanged: {
                            for (let i = 0; i < children.length; ++i)
                                children[i].width = Qt.binding(() => body.width)
                        }
                    }

                    Item { width: 1; height: 4 }

                    Row {
                        id: footer
                        objectName: "bubble.footer"
                        Loader {
                            active: frame.showStar
                            visible: active
                            anchors.verticalCenter: parent.verticalCenter
                            sourceComponent: AppIcon {
                                objectName: "bubble.star"
                                size: 13
                                glyph: "\ue838" // star
                                color: bubble.faded(frame.foreground, 0.7)
                            }
                        }
                        Item { visible: frame.showStar; width: 4; height: 1 }
                        Loader {
                            active: frame.showEdited
                            visible: active
                            anchors.verticalCenter: parent.verticalCenter
                            sourceComponent: Text {
                                objectName: "bubble.edited"
                                textFormat: Text.PlainText
                                text: "editada"
                                font.family: AppTheme.caption.family
                                font.pixelSize: AppTheme.caption.pixelSize
                                font.italic: true
                                color: bubble.faded(frame.foreground, 0.6)
                            }
                        }
                        Item { visible: frame.showEdited; width: 6; height: 1 }
                        Text {
                            objectName: "bubble.time"
                            textFormat: Text.PlainText
                            text: frame.timeText
                            font: AppTheme.caption
                            color: bubble.faded(frame.foreground, 0.7)
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Item { visible: frame.showDelivery; width: 4; height: 1 }
                        Loader {
                            id: ticksSlot
                            active: frame.showDelivery && !frame.showRetry
                            visible: active
                            anchors.verticalCenter: parent.verticalCenter
                            sourceComponent: StatusTicks {
                                objectName: "bubble.ticks"
                                status: frame.tickStatus
                                baseColor: frame.foreground
                            }
                        }
                        // A failed own message that can be resent: the label and a refresh sign.
                        Loader {
                            active: frame.showRetry
                            visible: active
                            anchors.verticalCenter: parent.verticalCenter
                            sourceComponent: Item {
                                objectName: "bubble.retry"
                                implicitWidth: retryRow.implicitWidth + 12
                                implicitHeight: retryRow.implicitHeight + 16
                                Row {
                                    id: retryRow
                                    x: 6
                                    y: 8
                                    spacing: 3
                                    StatusTicks {
                                        status: "failed"
                                        baseColor: frame.foreground
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    AppIcon {
                                        size: 13
                                        glyph: "\ue5d5" // refresh
                                        color: AppTheme.error
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    enabled: !bubble.selectionMode
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: bubble.retry()
                                }
                            }
                        }
                    }

                    Item {
                        id: reactionSlot
                        objectName: "bubble.reactions"
                        width: column.width
                        height: bubble.bottomOf(children)
                        implicitWidth: bubble.widestOf(children)
                    }
                }

                // The menu arrow, pinned to the box's top-right corner. On a desktop layout it
                // shows only while the pointer is over the bubble.
                Loader {
                    active: bubble.menuEnabled && !bubble.selectionMode
                    anchors.top: parent.top
                    anchors.right: parent.right
                    sourceComponent: Item {
                        id: menuArrow
                        objectName: "bubble.menuArrow"
                        readonly property bool shown: !bubble.desktop || hover.hovered
                        enabled: shown
                        width: 22
                        height: 22
                        opacity: shown ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 120 } }
                        AppIcon {
                            anchors.centerIn: parent
                            size: 18
                            glyph: "\ue5cf" // expand more
                            color: bubble.faded(frame.foreground, 0.6)
                        }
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

    // Selection mode: one tap anywhere toggles the selection; nothing below sees the press.
    Loader {
        anchors.fill: parent
        active: bubble.selectionMode
        sourceComponent: MouseArea {
            objectName: "bubble.selectionTap"
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onClicked: mouse => {
                if (mouse.button === Qt.LeftButton)
                    bubble.toggleSelected()
            }
        }
    }
}
