import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The desktop rail: five destinations at the top, the update button, the shortcuts and
// the installed version at the bottom.
Rectangle {
    id: rail
    objectName: "navigationRail"
    property var shell: null
    readonly property bool pt: AppLocalizations.languageCode === "pt"
    color: AppTheme.surface

    AppIcons { id: icons }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 12
        spacing: 8

        Repeater {
            model: [
                { name: "rail.chats", label: AppLocalizations.navChats, glyph: icons.chatBubbleOutline, selectedGlyph: icons.chatBubble },
                { name: "rail.contacts", label: AppLocalizations.navContacts, glyph: icons.contacts, selectedGlyph: icons.contacts },
                { name: "rail.calls", label: "Chamadas", glyph: icons.phone, selectedGlyph: icons.call },
                { name: "rail.archived", label: "Arquivadas", glyph: icons.archive, selectedGlyph: icons.archive },
                { name: "rail.groups", label: "Grupos", glyph: icons.groupAdd, selectedGlyph: icons.groupAdd }
            ]
            delegate: RailButton {
                required property var modelData
                required property int index
                objectName: modelData.name
                Layout.alignment: Qt.AlignHCenter
                glyph: modelData.glyph
                selectedGlyph: modelData.selectedGlyph
                tip: modelData.label
                selected: rail.shell && rail.shell.railIndex === index
                onClicked: if (rail.shell) rail.shell.railTapped(index)
            }
        }

        Item { Layout.fillHeight: true }

        // The update button: a red badge while an update is flagged; while the update
        // downloads, its progress ring instead of the badge.
        RailButton {
            id: updateButton
            objectName: "rail.update"
            readonly property bool downloading: rail.shell !== null && rail.shell.updateDownloading
            Layout.alignment: Qt.AlignHCenter
            glyph: icons.upload
            tip: downloading ? "Baixando atualização…" : AppLocalizations.navCheckForUpdates
            onClicked: if (rail.shell) rail.shell.checkForUpdates()
            // The download's progress around the button while it runs.
            BusyRing {
                objectName: "rail.updateRing"
                anchors.centerIn: parent
                visible: updateButton.downloading
                size: 34
                stroke: 2
                color: AppTheme.primary
                fraction: rail.shell ? rail.shell.updateProgress : -1
            }
            Rectangle {
                objectName: "rail.updateBadge"
                visible: rail.shell !== null && rail.shell.updateAvailable && !updateButton.downloading
                width: 13
                height: 13
                radius: 6.5
                color: "#e53935"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.rightMargin: 2 + 8
                anchors.topMargin: 2
            }
        }
        RailButton {
            objectName: "rail.integrations"
            Layout.alignment: Qt.AlignHCenter
            visible: rail.shell && rail.shell.integrationsAllowed
            glyph: icons.code
            tip: "Integrações"
            onClicked: rail.shell.goTo("/api")
        }
        RailButton {
            objectName: "rail.profile"
            Layout.alignment: Qt.AlignHCenter
            glyph: icons.personOutline
            tip: AppLocalizations.navProfile
            onClicked: rail.shell.goTo("/profile")
        }
        RailButton {
            objectName: "rail.settings"
            Layout.alignment: Qt.AlignHCenter
            glyph: icons.settings
            tip: "Configurações"
            onClicked: rail.shell.goTo("/settings/offline")
        }
        RailButton {
            objectName: "rail.help"
            Layout.alignment: Qt.AlignHCenter
            glyph: icons.helpOutline
            tip: "Ajuda"
            onClicked: rail.shell.goTo("/help")
        }
        Text {
            objectName: "rail.version"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            Layout.bottomMargin: 6
            Layout.maximumWidth: rail.width - 4
            elide: Text.ElideRight
            text: rail.shell ? rail.shell.versionText : ""
            textFormat: Text.PlainText
            color: AppTheme.outline
            font: AppTheme.captionSmall
        }
        Item { implicitHeight: 8 }
    }
}
