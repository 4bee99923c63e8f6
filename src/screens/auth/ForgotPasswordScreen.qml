import QtQuick
import QtQuick.Layouts
import Kova

// "/forgot": name the account, set a new password, done.
AuthLayout {
    id: screen
    objectName: "forgotScreen"

    AppIcons { id: icons }
    ForgotPasswordViewModel { id: vm }

    title: "Esqueci minha senha"
    subtitle: vm.subtitle
    bannerText: vm.error

    Component.onCompleted: username.focusInput()

    // Step "name"
    ColumnLayout {
        Layout.fillWidth: true
        visible: vm.step === ForgotPasswordViewModel.Name
        spacing: 0
        UsernameField {
            id: username
            objectName: "forgotUsername"
            Layout.fillWidth: true
            enabled: !vm.busy
            prefixGlyph: icons.personOutline
            errorText: vm.usernameError
            submitOnEnter: true
            onEdited: (text) => vm.username = text
            onSubmitted: vm.submitName()
        }
        Item { implicitHeight: 22 }
        AuthPrimaryButton {
            objectName: "forgotContinue"
            Layout.fillWidth: true
            label: "Continuar"
            busy: vm.busy
            onClicked: vm.submitName()
        }
    }

    // Step "reset"
    ColumnLayout {
        Layout.fillWidth: true
        visible: vm.step === ForgotPasswordViewModel.Reset
        spacing: 0
        AuthTextField {
            objectName: "forgotPassword"
            Layout.fillWidth: true
            label: "Nova senha"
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
            objectName: "forgotConfirmation"
            Layout.fillWidth: true
            label: "Confirmar nova senha"
            obscure: vm.obscured
            enabled: !vm.busy
            prefixGlyph: icons.lockOutline
            errorText: vm.confirmationError
            submitOnEnter: true
            onEdited: (text) => vm.confirmation = text
            onSubmitted: vm.submitReset()
        }
        Item { implicitHeight: 22 }
        AuthPrimaryButton {
            objectName: "forgotSave"
            Layout.fillWidth: true
            label: "Salvar nova senha"
            busy: vm.busy
            onClicked: vm.submitReset()
        }
    }

    // Step "done"
    ColumnLayout {
        Layout.fillWidth: true
        visible: vm.step === ForgotPasswordViewModel.Done
        spacing: 0
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            glyph: icons.checkCircleOutline
            size: 48
            color: AppTheme.primary
        }
        Item { implicitHeight: 12 }
        Text {
            objectName: "forgotDoneText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Sua senha foi atualizada. Você já pode entrar com a nova senha."
            textFormat: Text.PlainText
            color: AppTheme.onSurface
            font: AppTheme.body
        }
        Item { implicitHeight: 22 }
        AuthPrimaryButton {
            objectName: "forgotGoToLogin"
            Layout.fillWidth: true
            label: "Ir para o login"
            onClicked: if (screen.navigation) screen.navigation.go("/login")
        }
    }

    footer: AuthLink {
        objectName: "linkBackToLogin"
        Layout.alignment: Qt.AlignHCenter
        label: "Voltar para o login"
        enabled: !vm.busy
        onClicked: if (screen.navigation) screen.navigation.go("/login")
    }
}
