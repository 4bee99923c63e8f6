import QtQuick
import Kova

// The dialog that shows a newly created key's secret once, over a page.
Rectangle {
    color: AppTheme.background

    OneTimeSecretDialog {
        id: dialog
        heading: "Chave criada"
        explanation: "Esta é a única vez que o segredo será mostrado. Guarde-o agora num gestor de palavras-passe."
    }
    // Popups open once the view has its window.
    Timer {
        interval: 50
        running: true
        onTriggered: dialog.show("kvk_102_1x9Qs7LmT2vWq4Jb8NcR0pZtY6uE", "A chave antiga continua ativa: Chave bloqueada.")
    }
}
