import QtQuick
import QtQuick.Layouts
import Kova

// "/login": user name and password. Signing in does not navigate: the route table leaves
// the sign-in screens once the session is signed in.
AuthLayout {
    id: screen
    objectName: "loginScreen"

    AppIcons { id: icons }
    LoginViewModel { id: vm }

    title: "Entrar"
    subtitle: "Acesse sua conta do Tembrix Chat."
    bannerText: vm.error

    Component.onCompleted: {
        vm.prefill()
        username.focusInput()
    }

    Connections {
        target: vm
        function onUsernameChanged() {
            if (username.text !== vm.username)
                username.applyEdit(UsernameInput.edit("", 0, vm.username, vm.username.length))
        }
    }

    UsernameField {
        id: username
        objectName: "loginUsername"
        Layout.fillWidth: true
        enabled: !vm.busy
        prefixGlyph: icons.personOutline
        errorText: vm.usernameError
        onEdited: (text) => vm.username = text
    }
    Item { implicitHeight: 14 }
    AuthTextField {
        id: password
        objectName: "loginPassword"
        Layout.fillWidth: true
        label: "Senha"
        obscure: vm.obscured
        enabled: !vm.busy
        prefixGlyph: icons.lockOutline
        errorText: vm.passwordError
        submitOnEnter: true
        onEdited: (text) => vm.password = text
        onSubmitted: vm.submit()
        suffix: PasswordVisibilityToggle {
            objectName: "loginPasswordToggle"
            obscured: vm.obscured
            enabled: !vm.busy
            onClicked: vm.toggleObscured()
        }
    }
    Item { implicitHeight: 22 }
    AuthPrimaryButton {
        objectName: "loginSubmit"
        Layout.fillWidth: true
        label: "Entrar"
        busy: vm.busy
        onClicked: vm.submit()
    }

    footer: AuthBottomLinks {
        Layout.fillWidth: true
        busy: vm.busy
        navigation: screen.navigation
    }
}
