import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The add-contact page: a user name (only a to z and 0 to 9 are kept, at most 10) and an
// optional greeting, checked when the send is pressed. `sent` tells the page below to
// close this one; `snack` carries the text to show there. A page that opens it under a bar
// of its own hides this page's (`titleBarShown`).
RoutedScreen {
    id: page
    objectName: "addContactScreen"
    property bool canGoBack: navigation ? navigation.canPop : false
    property bool titleBarShown: true
    signal back()
    signal snack(string text)
    signal sent()

    function submit() {
        form.submit()
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    AddContactViewModel {
        id: form
        onSnack: (text) => page.snack(text)
        onSent: page.sent()
    }
    AppIcons { id: icons }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ContactsTopBar {
            Layout.fillWidth: true
            visible: page.titleBarShown
            title: AppLocalizations.addContactTitle
            canGoBack: page.canGoBack
            onBack: page.back()
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: column.implicitHeight + 40
            clip: true

            ColumnLayout {
                id: column
                x: 20
                y: 20
                width: Math.min(parent.width - 40, 560)
                spacing: 18

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        text: AppLocalizations.addContactUsernameLabel
                        textFormat: Text.PlainText
                        color: form.usernameError.length > 0 ? AppTheme.error
                             : username.activeFocus ? AppTheme.primary : AppTheme.onSurfaceVariant
                        font.family: AppTheme.label.family
                        font.pixelSize: AppTheme.label.pixelSize
                        font.weight: Font.DemiBold
                    }
                    TextField {
                        id: username
                        objectName: "addContactUsername"
                        Layout.fillWidth: true
                        focus: true
                        enabled: !form.busy
                        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhPreferLowercase
                        selectByMouse: true
                        font: AppTheme.bodyLarge
                        color: AppTheme.onSurface
                        placeholderTextColor: AppTheme.onSurfaceVariant
                        leftPadding: 14
                        topPadding: 14
                        bottomPadding: 14
                        background: Rectangle {
                            radius: 8
                            color: "transparent"
                            border.width: username.activeFocus || form.usernameError.length > 0 ? 2 : 1
                            border.color: form.usernameError.length > 0 ? AppTheme.error
                                        : username.activeFocus ? AppTheme.primary : AppTheme.outline
                        }
                        property bool applying: false
                        onTextChanged: {
                            if (applying)
                                return
                            const edit = form.filterUsername(text, cursorPosition)
                            applying = true
                            if (text !== edit.text)
                                text = edit.text
                            cursorPosition = edit.cursor
                            applying = false
                            form.username = text
                        }
                        Keys.onReturnPressed: message.forceActiveFocus()
                        Keys.onEnterPressed: message.forceActiveFocus()
                        Keys.onTabPressed: message.forceActiveFocus()
                    }
                    Text {
                        objectName: "addContactUsernameNote"
                        Layout.fillWidth: true
                        text: form.usernameError.length > 0 ? form.usernameError : AppLocalizations.addContactUsernameNote
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: form.usernameError.length > 0 ? AppTheme.error : AppTheme.onSurfaceVariant
                        font: AppTheme.label
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        text: AppLocalizations.addContactMessageLabel
                        textFormat: Text.PlainText
                        color: message.activeFocus ? AppTheme.primary : AppTheme.onSurfaceVariant
                        font.family: AppTheme.label.family
                        font.pixelSize: AppTheme.label.pixelSize
                        font.weight: Font.DemiBold
                    }
                    TextArea {
                        id: message
                        objectName: "addContactMessage"
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.max(implicitHeight, 3 * AppTheme.bodyLarge.pixelSize * 1.4 + 28)
                        enabled: !form.busy
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        placeholderText: AppLocalizations.addContactMessageHint
                        selectByMouse: true
                        font: AppTheme.bodyLarge
                        color: AppTheme.onSurface
                        placeholderTextColor: AppTheme.onSurfaceVariant
                        padding: 14
                        background: Rectangle {
                            radius: 8
                            color: "transparent"
                            border.width: message.activeFocus || form.messageError.length > 0 ? 2 : 1
                            border.color: form.messageError.length > 0 ? AppTheme.error
                                        : message.activeFocus ? AppTheme.primary : AppTheme.outline
                        }
                        onTextChanged: {
                            if (length > form.maxMessageLength) {
                                const at = Math.min(cursorPosition, form.maxMessageLength)
                                remove(form.maxMessageLength, length)
                                cursorPosition = at
                            }
                            form.message = text
                        }
                        // Enter sends; Shift+Enter starts a new line.
                        Keys.onReturnPressed: (event) => {
                            if (event.modifiers & Qt.ShiftModifier) {
                                event.accepted = false
                                return
                            }
                            event.accepted = true
                            form.submit()
                        }
                        Keys.onEnterPressed: (event) => { event.accepted = true; form.submit() }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            objectName: "addContactMessageError"
                            Layout.fillWidth: true
                            text: form.messageError
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.error
                            font: AppTheme.label
                        }
                        Text {
                            objectName: "addContactMessageCounter"
                            text: message.length + "/" + form.maxMessageLength
                            textFormat: Text.PlainText
                            color: AppTheme.onSurfaceVariant
                            font: AppTheme.label
                        }
                    }
                }

                ContactsFilledButton {
                    objectName: "addContactSubmit"
                    Layout.fillWidth: true
                    enabled: !form.busy
                    busy: form.busy
                    glyph: icons.send
                    label: form.busy ? AppLocalizations.addContactSending : AppLocalizations.addContactSend
                    onClicked: form.submit()
                }
            }
        }
    }

    Component.onCompleted: username.forceActiveFocus()
}
