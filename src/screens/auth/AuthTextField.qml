import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// A labelled form field of the sign-in screens: a filled, rounded field with a leading
// icon and an optional trailing view, and one line under it for the error (which wins)
// or the supporting text.
ColumnLayout {
    id: field
    property alias text: input.text
    property alias input: input
    property string label: ""
    property string hint: ""
    property string supportingText: ""
    property string errorText: ""
    property bool obscure: false
    property string prefixGlyph: ""
    property alias suffix: suffixHolder.data
    property bool submitOnEnter: false

    signal edited(string text)
    signal submitted()

    spacing: 4

    AppIcons { id: icons }

    Text {
        text: field.label
        textFormat: Text.PlainText
        font.family: AppTheme.label.family
        font.pixelSize: AppTheme.label.pixelSize
        font.weight: Font.DemiBold
        color: field.errorText.length > 0 ? AppTheme.error
             : input.activeFocus ? AppTheme.primary : AppTheme.onSurfaceVariant
    }

    TextField {
        id: input
        objectName: field.objectName.length > 0 ? field.objectName + ".input" : ""
        Layout.fillWidth: true
        placeholderText: field.hint
        echoMode: field.obscure ? TextInput.Password : TextInput.Normal
        enabled: field.enabled
        selectByMouse: true
        font: AppTheme.bodyLarge
        color: AppTheme.onSurface
        placeholderTextColor: AppTheme.onSurfaceVariant
        leftPadding: prefix.visible ? 44 : 14
        rightPadding: suffixHolder.children.length > 0 ? 48 : 14
        topPadding: 12
        bottomPadding: 12
        background: Rectangle {
            radius: 12
            color: AppTheme.surfaceContainer
            border.width: input.activeFocus || field.errorText.length > 0 ? 2 : 1
            border.color: field.errorText.length > 0 ? AppTheme.error
                        : input.activeFocus ? AppTheme.primary : AppTheme.outline
        }
        onTextEdited: field.edited(text)
        Keys.onReturnPressed: (event) => { event.accepted = true; field.enterPressed() }
        Keys.onEnterPressed: (event) => { event.accepted = true; field.enterPressed() }

        AppIcon {
            id: prefix
            visible: field.prefixGlyph.length > 0
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            glyph: field.prefixGlyph
            size: 20
            color: input.activeFocus ? AppTheme.primary : AppTheme.onSurfaceVariant
        }
        Item {
            id: suffixHolder
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    Text {
        objectName: field.objectName.length > 0 ? field.objectName + ".message" : ""
        Layout.fillWidth: true
        visible: text.length > 0
        text: field.errorText.length > 0 ? field.errorText : field.supportingText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppTheme.label
        color: field.errorText.length > 0 ? AppTheme.error : AppTheme.onSurfaceVariant
    }

    function enterPressed() {
        if (field.submitOnEnter)
            field.submitted()
        else
            input.nextItemInFocusChain(true).forceActiveFocus()
    }
    function focusInput() { input.forceActiveFocus() }
}
