import QtQuick
import QtQuick.Layouts
import Kova

// The footer of the login screen: "Criar conta" at one end, "Esqueci minha senha" at the other.
RowLayout {
    id: links
    property bool busy: false
    property var navigation: null

    AuthLink {
        objectName: "linkRegister"
        label: "Criar conta"
        enabled: !links.busy
        onClicked: if (links.navigation) links.navigation.go("/register")
    }
    Item { Layout.fillWidth: true }
    AuthLink {
        objectName: "linkForgot"
        label: "Esqueci minha senha"
        enabled: !links.busy
        onClicked: if (links.navigation) links.navigation.go("/forgot")
    }
}
