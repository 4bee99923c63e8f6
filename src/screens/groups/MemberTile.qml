import QtQuick
import QtQuick.Controls
import Kova

// One member of a group: the avatar, the display name over "@<user name>", the "admin" and
// "pendente" badges and, when the row offers actions, the "more" menu listing them.
// As a list delegate it takes the rows of GroupInfoViewModel.members.
Item {
    id: tile
    required property string userName
    required property string displayName
    required property string avatarUrl
    required property bool isAdmin
    required property bool isPending
    required property var actions
    signal actionChosen(string action)

    height: Math.round(64 * AppTheme.fontScale)

    AppIcons { id: icons }

    // One entry of the menu, shown only when the row offers its action.
    component MemberActionItem: MenuItem {
        id: entry
        property string actionName: ""
        property string label: ""
        property bool destructive: false
        readonly property bool offered: {
            for (let i = 0; i < tile.actions.length; ++i)
                if (tile.actions[i].name === entry.actionName)
                    return true
            return false
        }
        objectName: "memberAction:" + tile.userName + ":" + actionName
        visible: offered
        height: offered ? 48 : 0
        contentItem: Row {
            spacing: 12
            AppIcon {
                glyph: tile.glyphFor(entry.actionName)
                size: 20
                color: entry.destructive ? AppTheme.error : AppTheme.onSurface
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: entry.label
                textFormat: Text.PlainText
                color: entry.destructive ? AppTheme.error : AppTheme.onSurface
                font: AppTheme.body
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        onTriggered: tile.actionChosen(entry.actionName)
    }

    function glyphFor(action) {
        switch (action) {
        case "addContact": return icons.personAdd
        case "promote": return icons.shield
        case "demote": return icons.removeModerator
        case "approve": return icons.check
        case "reject": return icons.close
        default: return icons.personRemove
        }
    }

    Avatar {
        id: avatar
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: tile.displayName
        imageUrl: tile.avatarUrl
        size: AvatarSize.Medium
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: badges.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        Text {
            width: parent.width
            text: tile.displayName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: AppTheme.onSurface
            font: AppTheme.bodyLarge
        }
        Text {
            width: parent.width
            text: "@" + tile.userName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: AppTheme.onSurfaceVariant
            font: AppTheme.bodySmall
        }
    }
    Row {
        id: badges
        anchors.right: menuButton.visible ? menuButton.left : parent.right
        anchors.rightMargin: menuButton.visible ? 4 : 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Rectangle {
            objectName: "memberBadgeAdmin"
            visible: tile.isAdmin
            radius: height / 2
            color: AppTheme.primaryContainer
            width: adminText.implicitWidth + 16
            height: adminText.implicitHeight + 6
            Text {
                id: adminText
                anchors.centerIn: parent
                text: "admin"
                textFormat: Text.PlainText
                color: AppTheme.isDark ? "#B7F0D2" : "#00522F"
                font: AppTheme.caption
            }
        }
        Rectangle {
            objectName: "memberBadgePending"
            visible: tile.isPending
            radius: height / 2
            color: AppTheme.isDark ? "#5A3F12" : "#FFDDB3"
            width: pendingText.implicitWidth + 16
            height: pendingText.implicitHeight + 6
            Text {
                id: pendingText
                anchors.centerIn: parent
                text: "pendente"
                textFormat: Text.PlainText
                color: AppTheme.isDark ? "#FFDDB3" : "#2A1800"
                font: AppTheme.caption
            }
        }
    }
    ToolButton {
        id: menuButton
        objectName: "memberMenu:" + tile.userName
        visible: tile.actions.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        contentItem: AppIcon { glyph: icons.moreVert; size: 22; color: AppTheme.onSurfaceVariant }
        ToolTip.visible: hovered
        ToolTip.text: "Ações"
        onClicked: menu.open()
        AppMenu {
            id: menu
            objectName: "memberActions:" + tile.userName
            y: menuButton.height
            MemberActionItem {
                actionName: "addContact"
                label: "Adicionar aos contatos"
                destructive: false
            }
            MemberActionItem {
                actionName: "promote"
                label: "Promover a admin"
                destructive: false
            }
            MemberActionItem {
                actionName: "demote"
                label: "Rebaixar a membro"
                destructive: false
            }
            MemberActionItem {
                actionName: "approve"
                label: "Aprovar entrada"
                destructive: false
            }
            MemberActionItem {
                actionName: "reject"
                label: "Rejeitar entrada"
                destructive: true
            }
            MemberActionItem {
                actionName: "remove"
                label: "Remover do grupo"
                destructive: true
            }
        }
    }
}
