import QtQuick
import Kova

// The notification settings page as the settings hub opens it.
PushedPage {
    screenName: "NotificationSettingsScreen"
    title: "Notificações"
}
