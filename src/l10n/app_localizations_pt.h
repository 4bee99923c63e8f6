#pragma once

#include "l10n/app_localizations.h"

/// The Portuguese catalogue.
class AppLocalizationsPt final : public AppLocalizations {
    Q_OBJECT
public:
    using AppLocalizations::AppLocalizations;

    QString languageCode() const override { return QStringLiteral("pt"); }

    QString navChats() const override { return QStringLiteral("Conversas"); }
    QString navContacts() const override { return QStringLiteral("Contatos"); }
    QString navProfile() const override { return QStringLiteral("Perfil"); }
    QString navCheckForUpdates() const override { return QStringLiteral("Verificar atualizações"); }
    QString noConversationTitle() const override { return QStringLiteral("Nenhuma conversa selecionada"); }
    QString noConversationHint() const override { return QStringLiteral("Escolha uma conversa na lista para começar."); }
    QString updateFailedTitle() const override { return QStringLiteral("Não foi possível atualizar."); }
    QString alreadyUpToDate() const override { return QStringLiteral("Você já está na versão mais recente."); }
    QString updateAvailableTitle(const QString& version) const override
    {
        return QStringLiteral("Está disponível a versão ") + version + QStringLiteral(".");
    }
    QString updateAvailableText() const override
    {
        return QStringLiteral("O Kova Messenger será fechado para aplicar a nova atualização, e iniciará logo em "
                              "seguida automaticamente");
    }
    QString updateAvailableNotNow() const override { return QStringLiteral("Agora não"); }
    QString updateAvailableDownload() const override { return QStringLiteral("Baixar e instalar"); }
    QString updateDownloading() const override { return QStringLiteral("Baixando atualização…"); }
    QString updateReadyTitle(const QString& version) const override
    {
        return QStringLiteral("Atualização ") + version + QStringLiteral(" pronta");
    }
    QString updateReadyText() const override
    {
        return QStringLiteral("O download já foi concluído. O aplicativo fecha durante a instalação e reabre "
                              "atualizado.");
    }
    QString updateReadyNotNow() const override { return QStringLiteral("Agora não"); }
    QString updateReadyInstallNow() const override { return QStringLiteral("Instalar agora"); }
    QString installingTitle() const override { return QStringLiteral("Instalando, aguarde…"); }
    QString installingText() const override
    {
        return QStringLiteral("O Kova Messenger será reiniciado automaticamente ao terminar.");
    }

    // The composer.
    QString composerHint() const override { return QStringLiteral("Mensagem"); }
    QString composerSend() const override { return QStringLiteral("Enviar"); }
    QString composerAttach() const override { return QStringLiteral("Anexar"); }
    QString composerRecordAudio() const override { return QStringLiteral("Gravar áudio"); }
    QString composerCancelReply() const override { return QStringLiteral("Cancelar resposta"); }
    QString composerDismissLinkPreview() const override { return QStringLiteral("Descartar prévia do link"); }
    QString composerCancelRecording() const override { return QStringLiteral("Cancelar gravação"); }
    QString composerSendAudio() const override { return QStringLiteral("Enviar áudio"); }
};
