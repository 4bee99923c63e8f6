import QtQuick
import QtQuick.Controls
import Kova

// A labelled field of the edit page: the label, the editor (one line or several), a
// counter, and one line under it for the error (which wins) or the supporting text.
Column {
    id: field
    property string label: ""
    property string hint: ""
    property string supportingText: ""
    property string errorText: ""
    property int maximumLength: 32767
    property bool multiLine: false
    property bool showCounter: true
    property bool readOnlyField: false
    property string text: ""
    signal edited(string text)

    spacing: 4

    Text {
        text: field.label
        textFormat: Text.PlainText
        color: field.errorText.length > 0 ? AppTheme.error : AppTheme.onSurfaceVariant
        font.family: AppTheme.label.family
        font.pixelSize: AppTheme.label.pixelSize
        font.weight: Font.DemiBold
    }

    Loader {
        id: editorLoader
        width: parent.width
        sourceComponent: field.multiLine ? area : line
    }

    Component {
        id: line
        TextField {
            objectName: field.objectName.length > 0 ? field.objectName + ".input" : ""
            text: field.text
            enabled: field.enabled && !field.readOnlyField
            placeholderText: field.hint
            maximumLength: field.maximumLength
            selectByMouse: true
            leftPadding: 12
            rightPadding: 12
            topPadding: 10
            bottomPadding: 10
            font: AppTheme.bodyLarge
            color: AppTheme.onSurface
            placeholderTextColor: AppTheme.onSurfaceVariant
            inputMethodHints: Qt.ImhNoPredictiveText
            onTextEdited: field.edited(text)
            background: Rectangle {
                radius: 12
                color: AppTheme.surfaceContainer
                border.width: parent.activeFocus || field.errorText.length > 0 ? 2 : 1
                border.color: field.errorText.length > 0 ? AppTheme.error : parent.activeFocus ? AppTheme.primary : AppTheme.outline
            }
        }
    }
    Component {
        id: area
        TextArea {
            objectName: field.objectName.length > 0 ? field.objectName + ".input" : ""
            text: field.text
            enabled: field.enabled && !field.readOnlyField
            placeholderText: field.hint
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            leftPadding: 12
            rightPadding: 12
            topPadding: 10
            bottomPadding: 10
            textFormat: TextEdit.PlainText
            font: AppTheme.bodyLarge
            color: AppTheme.onSurface
            placeholderTextColor: AppTheme.onSurfaceVariant
            height: Math.max(implicitHeight, 4 * AppTheme.bodyLarge.pixelSize * 1.5 + topPadding + bottomPadding)
            onTextChanged: {
                if (text.length > field.maximumLength) {
                    const at = cursorPosition
                    text = text.substring(0, field.maximumLength)
                    cursorPosition = Math.min(at, text.length)
                    return
                }
                if (text !== field.text)
                    field.edited(text)
            }
            background: Rectangle {
                radius: 12
                color: AppTheme.surfaceContainer
                border.width: parent.activeFocus || field.errorText.length > 0 ? 2 : 1
                border.color: field.errorText.length > 0 ? AppTheme.error : parent.activeFocus ? AppTheme.primary : AppTheme.outline
            }
        }
    }

    Item {
        width: parent.width
        height: Math.max(helper.implicitHeight, counter.implicitHeight)
        Text {
            id: helper
            objectName: field.objectName.length > 0 ? field.objectName + ".message" : ""
            anchors.left: parent.left
            anchors.right: counter.left
            anchors.rightMargin: 8
            text: field.errorText.length > 0 ? field.errorText : field.supportingText
            visible: text.length > 0
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: field.errorText.length > 0 ? AppTheme.error : AppTheme.onSurfaceVariant
            font: AppTheme.label
        }
        Text {
            id: counter
            anchors.right: parent.right
            visible: field.showCounter
            text: field.text.length + "/" + field.maximumLength
            textFormat: Text.PlainText
            color: AppTheme.onSurfaceVariant
            font: AppTheme.label
        }
    }
}
