import QtQuick
import Kova

// The permissions page as the settings hub opens it.
PushedPage {
    screenName: "PermissionsScreen"
    title: "Permissões"
}
