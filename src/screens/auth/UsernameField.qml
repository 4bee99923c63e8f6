import QtQuick
import Kova

// The user-name field of the sign-in screens: only ASCII letters and digits, lower case,
// at most 10 characters, with the caret kept where the user left it. Text put in from
// outside (a pre-filled name) follows the same rule.
AuthTextField {
    id: field
    label: "Usuário"
    hint: "2 a 10 letras minúsculas ou números"
    input.inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhPreferLowercase

    property string acceptedText: ""
    property int acceptedCursor: 0
    property bool applying: false

    Connections {
        target: field.input
        function onTextChanged() {
            if (field.applying || field.input.text === field.acceptedText)
                return
            field.applyEdit(UsernameInput.edit(field.acceptedText, field.acceptedCursor,
                                               field.input.text, field.input.cursorPosition))
        }
        function onCursorPositionChanged() {
            if (!field.applying && field.input.text === field.acceptedText)
                field.acceptedCursor = field.input.cursorPosition
        }
    }

    function applyEdit(edit) {
        applying = true
        if (input.text !== edit.text)
            input.text = edit.text
        input.cursorPosition = edit.cursor
        acceptedText = edit.text
        acceptedCursor = edit.cursor
        applying = false
    }
}
