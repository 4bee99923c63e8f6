import QtQuick
import Kova

// The permissions page on a desktop that neither prompts nor has a settings page: each row
// says how to change its permission.
PushedPage {
    screenName: "PermissionsScreen"
    title: "Permissões"
}
