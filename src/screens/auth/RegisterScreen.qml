import QtQuick
import QtQuick.Layouts
import Kova

// "/register": a new account, which waits for an administrator's approval.
AuthLayout {
    id: screen
    objectName: "registerScreen"

    AppIcons { id: icons }
    RegisterViewModel { id: vm }

    title: "Criar conta"
    subtitle: "Cadastre-se para começar a usar o Tembrix Chat."
    bannerText: vm.error

    Component.onCompleted: username.focusInput()

    AuthErrorBanner {
        objectName: "registerSuccess"
        Layout.fillWidth: true
        Layout.bottomMargin: 12
        visible: vm.success.length > 0
        success: true
        message: vm.success
    }
    UsernameField {
        id: username
        objectName: "registerUsername"
        Layout.fillWidth: true
        enabled: !vm.busy
        prefixGlyph: icons.alternateEmail
        supportingText: vm.usernameSupportingText
        errorText: vm.usernameError
        onEdited: (text) => vm.usernameEdited(text)
        suffix: Item {
            implicitWidth: 36
            implicitHeight: 36
            visible: vm.usernameStatus !== RegisterViewModel.Idle
            BusyRing {
                anchors.centerIn: parent
                visible: vm.usernameStatus === RegisterViewModel.Checking
                size: 16
                stroke: 2
                color: AppTheme.primary
            }
            AppIcon {
                anchors.centerIn: parent
                visible: vm.usernameStatus !== RegisterViewModel.Checking
                size: 20
                glyph: vm.usernameStatus === RegisterViewModel.Available ? icons.checkCircleOutline : icons.errorOutline
                color: vm.usernameStatus === RegisterViewModel.Available ? "#2e7d32" : AppTheme.error
            }
        }
    }
    Item { implicitHeight: 12 }
    AuthTextField {
        objectName: "registerFirstName"
        Layout.fillWidth: true
        label: "Nome"
        enabled: !vm.busy
        prefixGlyph: icons.personOutline
        errorText: vm.firstNameError
        onEdited: (text) => vm.firstName = text
    }
    Item { implicitHeight: 12 }
    AuthTextField {
        objectName: "registerLastName"
        Layout.fillWidth: true
        label: "Sobrenome"
        enabled: !vm.busy
        prefixGlyph: icons.badge
        errorText: vm.lastNameError
        onEdited: (text) => vm.lastName = text
    }
    Item { implicitHeight: 12 }
    AuthTextField {
        objectName: "registerPassword"
        Layout.fillWidth: true
        label: "Senha"
        obscure: vm.obscured
        enabled: !vm.busy
        prefixGlyph: icons.lockOutline
        errorText: vm.passwordError
        onEdited: (text) => vm.password = text
        suffix: PasswordVisibilityToggle {
            obscured: vm.obscured
            enabled: !vm.busy
            onClicked: vm.toggleObscured()
        }
    }
    Item { implicitHeight: 12 }
    AuthTextField {
        objectName: "registerConfirmation"
        Layout.fillWidth: true
        label: "Confirmar senha"
        obscure: vm.obscured
        enabled: !vm.busy
        prefixGlyph: icons.lockOutline
        errorText: vm.confirmationError
        submitOnEnter: true
        onEdited: (text) => vm.confirmation = text
        onSubmitted: vm.submit()
    }
    Item { implicitHeight: 22 }
    AuthPrimaryButton {
        objectName: "registerSubmit"
        Layout.fillWidth: true
        label: "Cadastrar"
        busy: vm.busy
        onClicked: vm.submit()
    }

    footer: AuthLink {
        objectName: "linkLogin"
        Layout.alignment: Qt.AlignHCenter
        label: "Já tenho conta — entrar"
        enabled: !vm.busy
        onClicked: if (screen.navigation) screen.navigation.go("/login")
    }
}
