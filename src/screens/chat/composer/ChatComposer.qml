import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The column under a chat's history: the reply bar, the link-preview strip and the text
// field with its attach, emoji, microphone and send buttons (a recording strip instead of
// the field while a voice message is recorded). Everything follows the conversation's
// ChatComposerViewModel.
//   ChatComposer { conversationId: 12; mentionCandidates: members; onPastedMedia: ... }
Rectangle {
    id: composer
    objectName: "composer"

    /// The conversation (a number, so that QML literals reach it).
    property double conversationId: 0
    property alias mentionCandidates: vm.mentionCandidates
    property alias senderNames: vm.senderNames
    /// The conversation the reply target belongs to, when it is another one ("" for none).
    property string replyOrigin: ""
    readonly property alias viewModel: vm
    readonly property alias textField: field
    /// The attach button was pressed.
    signal attachRequested()
    /// Media from the clipboard reached the conversation's controller, for its preview.
    signal pastedMedia(string name, string mime, string kind)

    readonly property bool desktop: Breakpoints.isDesktop(Window.window ? Window.window.width : width)

    // Glyphs of the icon font used here.
    readonly property string glyphSend: "\ue163"
    readonly property string glyphAttach: "\ue226"
    readonly property string glyphMic: "\ue02a"
    readonly property string glyphStop: "\ue047"
    readonly property string glyphDelete: "\ue872"

    AppIcons { id: icons }

    ChatComposerViewModel {
        id: vm
        conversationId: composer.conversationId
        onPastedMedia: (name, mime, kind) => composer.pastedMedia(name, mime, kind)
        onPasteText: text => composer.insertText(text)
        onStateChanged: composer.syncField()
    }

    /// Inserts text at the caret (over the selection) as if typed.
    function insertText(text) {
        const edit = vm.insertAtCaret(field.text, field.selectionStart, field.selectionEnd, text)
        applyEdit(edit)
    }

    function applyEdit(edit) {
        if (!edit || edit.text === undefined)
            return
        field.text = edit.text
        field.cursorPosition = edit.caret
        vm.updateDraft(field.text)
        vm.updateMentions(field.text, field.selectionStart, field.selectionEnd)
    }

    function syncField() {
        if (field.text !== vm.draft) {
            field.text = vm.draft
            field.cursorPosition = field.length
        }
    }

    function chooseMention(index) {
        const edit = vm.chooseMention(field.text, field.cursorPosition, index)
        applyEdit(edit)
        field.forceActiveFocus()
    }

    function sendNow() {
        vm.send()
    }

    color: AppTheme.surface
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width

        ReplyBar {
            objectName: "composer.replyBar"
            width: parent.width
            visible: vm.hasReply
            height: visible ? implicitHeight : 0
            title: vm.replyTitle
            text: vm.replyText
            origin: composer.replyOrigin
            imageUrl: vm.replyImageUrl
            onCancelled: vm.cancelReply()
        }

        Rectangle {
            id: previewStrip
            objectName: "composer.linkPreview"
            width: parent.width
            visible: vm.previewVisible
            height: visible ? previewCard.height + 12 : 0
            color: AppTheme.surfaceContainerHighest

            LinkPreviewCard {
                id: previewCard
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.right: dismissPreview.left
                anchors.top: parent.top
                anchors.topMargin: 6
                preview: vm.preview
            }
            ToolButton {
                id: dismissPreview
                objectName: "composer.linkPreview.dismiss"
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.top: parent.top
                anchors.topMargin: 6
                width: 40
                height: 40
                ToolTip.visible: hovered
                ToolTip.text: AppLocalizations.composerDismissLinkPreview
                Accessible.name: AppLocalizations.composerDismissLinkPreview
                contentItem: AppIcon { glyph: icons.close; size: 20; color: AppTheme.onSurfaceVariant }
                onClicked: vm.dismissLinkPreview()
            }
        }

        // While recording: what was recorded so far can be sent or thrown away.
        Loader {
            id: recordingLoader
            objectName: "composer.recording"
            active: vm.recording
            visible: active
            width: parent.width
            height: active && item ? item.implicitHeight : 0
            sourceComponent: RecordingBar {
                onCancelRequested: vm.cancelRecording()
                onSendRequested: vm.stopAndSendRecording()
            }
        }
        Connections {
            target: vm
            function onAmplitudeLevel(level) {
                if (recordingLoader.item)
                    recordingLoader.item.pushLevel(level)
            }
        }

        RowLayout {
            id: inputRow
            objectName: "composer.input"
            visible: !vm.recording
            x: 8
            width: parent.width - 16
            height: visible ? implicitHeight : 0
            spacing: 0

            ToolButton {
                id: attach
                objectName: "composer.attach"
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: 6
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                enabled: !vm.sending
                ToolTip.visible: hovered
                ToolTip.text: AppLocalizations.composerAttach
                Accessible.name: AppLocalizations.composerAttach
                contentItem: AppIcon {
                    glyph: composer.glyphAttach
                    size: 22
                    color: attach.enabled ? AppTheme.onSurfaceVariant : AppTheme.divider
                }
                onClicked: composer.attachRequested()
            }

            ScrollView {
                id: fieldScroll
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                Layout.topMargin: 6
                Layout.bottomMargin: 6
                readonly property real lineHeight: fieldMetrics.height
                Layout.preferredHeight: Math.min(field.implicitHeight, lineHeight * 6 + 20)
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                FontMetrics { id: fieldMetrics; font: field.font }

                TextArea {
                    id: field
                    objectName: "composer.field"
                    placeholderText: AppLocalizations.composerHint
                    placeholderTextColor: AppTheme.onSurfaceVariant
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: AppTheme.bodyLarge
                    color: AppTheme.onSurface
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 10
                    bottomPadding: 10
                    background: Rectangle { radius: 20; color: AppTheme.surfaceContainerHighest }

                    Component.onCompleted: composer.syncField()
                    onTextChanged: {
                        vm.updateDraft(text)
                        vm.updateMentions(text, selectionStart, selectionEnd)
                    }
                    onCursorPositionChanged: vm.updateMentions(text, selectionStart, selectionEnd)

                    Keys.onPressed: event => {
                        const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                        if (vm.mentionOpen) {
                            if (event.key === Qt.Key_Down) { vm.moveMentionHighlight(1); event.accepted = true; return }
                            if (event.key === Qt.Key_Up) { vm.moveMentionHighlight(-1); event.accepted = true; return }
                            if (!event.isAutoRepeat && (enter || event.key === Qt.Key_Tab)) {
                                composer.chooseMention(-1)
                                event.accepted = true
                                return
                            }
                            if (event.key === Qt.Key_Escape && !event.isAutoRepeat) { vm.closeMentions(); event.accepted = true; return }
                        }
                        if (!composer.desktop || event.isAutoRepeat)
                            return
                        if (enter && !(event.modifiers & Qt.ShiftModifier)) {
                            composer.sendNow()
                            event.accepted = true // no line break, even when nothing was sent
                            return
                        }
                        if (event.key === Qt.Key_V && (event.modifiers & (Qt.ControlModifier | Qt.MetaModifier))) {
                            vm.paste()
                            event.accepted = true
                        }
                    }
                }
            }

            ToolButton {
                id: emoji
                objectName: "composer.emoji"
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: 6
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                ToolTip.visible: hovered
                ToolTip.text: "Emoji"
                Accessible.name: "Emoji"
                contentItem: AppIcon { glyph: icons.emojiEmotions; size: 22; color: AppTheme.onSurfaceVariant }
                onClicked: emojiPanel.showEmojiPickerPanel(false)
            }

            ToolButton {
                id: mic
                objectName: "composer.mic"
                visible: !vm.canSend
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: 6
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                enabled: !vm.sending
                Accessible.name: AppLocalizations.composerRecordAudio
                contentItem: AppIcon {
                    glyph: composer.glyphMic
                    size: 22
                    color: mic.enabled ? AppTheme.onSurfaceVariant : AppTheme.divider
                }
                onClicked: vm.startRecording()
            }

            Item { Layout.preferredWidth: 6; Layout.preferredHeight: 1 }

            RoundButton {
                id: sendButton
                objectName: "composer.send"
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: 6
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                padding: 0
                enabled: vm.canSend
                Accessible.name: AppLocalizations.composerSend
                background: Rectangle {
                    radius: 22
                    color: sendButton.enabled ? AppTheme.primary : AppTheme.surfaceContainerHighest
                }
                contentItem: Item {
                    AppIcon {
                        anchors.centerIn: parent
                        visible: sendButton.enabled || !vm.sending
                        glyph: composer.glyphSend
                        size: 20
                        color: sendButton.enabled ? AppTheme.onPrimary : AppTheme.onSurfaceVariant
                    }
                    BusyIndicator {
                        objectName: "composer.send.progress"
                        anchors.fill: parent
                        anchors.margins: 8
                        visible: !sendButton.enabled && vm.sending
                        running: visible
                    }
                }
                onClicked: composer.sendNow()
            }
        }
    }

    MentionOverlay {
        objectName: "composer.mentions"
        visible: vm.mentionOpen && fieldScroll.visible && fieldScroll.width > 0
        x: inputRow.x + fieldScroll.x
        y: column.y + inputRow.y + fieldScroll.y - height - 6
        z: 10
        rows: vm.mentionRows
        highlighted: vm.mentionIndex
        onChosen: index => composer.chooseMention(index)
    }

    EmojiPickerPanel {
        id: emojiPanel
        onSelected: emoji => composer.insertText(emoji)
    }
}
