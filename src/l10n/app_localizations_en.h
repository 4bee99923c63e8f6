#pragma once

#include "l10n/app_localizations.h"

/// The English catalogue.
class AppLocalizationsEn final : public AppLocalizations {
    Q_OBJECT
public:
    using AppLocalizations::AppLocalizations;

    QString languageCode() const override { return QStringLiteral("en"); }

    QString navChats() const override { return QStringLiteral("Chats"); }
    QString navContacts() const override { return QStringLiteral("Contacts"); }
    QString navProfile() const override { return QStringLiteral("Profile"); }
    QString navCheckForUpdates() const override { return QStringLiteral("Check for updates"); }
    QString noConversationTitle() const override { return QStringLiteral("No conversation selected"); }
    QString noConversationHint() const override { return QStringLiteral("Pick a conversation from the list to start."); }
    QString updateFailedTitle() const override { return QStringLiteral("Couldn't update."); }
    QString alreadyUpToDate() const override { return QStringLiteral("You are already on the latest version."); }
    QString updateAvailableTitle(const QString& version) const override
    {
        return QStringLiteral("Version ") + version + QStringLiteral(" is available.");
    }
    QString updateAvailableText() const override
    {
        return QStringLiteral("Kova Messenger will close to apply the new update, and will start again "
                              "automatically right after");
    }
    QString updateAvailableNotNow() const override { return QStringLiteral("Not now"); }
    QString updateAvailableDownload() const override { return QStringLiteral("Download and install"); }
    QString updateDownloading() const override { return QStringLiteral("Downloading update…"); }
    QString updateReadyTitle(const QString& version) const override
    {
        return QStringLiteral("Update ") + version + QStringLiteral(" ready");
    }
    QString updateReadyText() const override
    {
        return QStringLiteral("The download is complete. The app closes briefly during installation and reopens "
                              "updated.");
    }
    QString updateReadyNotNow() const override { return QStringLiteral("Not now"); }
    QString updateReadyInstallNow() const override { return QStringLiteral("Install now"); }
    QString installingTitle() const override { return QStringLiteral("Installing, please wait…"); }
    QString installingText() const override
    {
        return QStringLiteral("Kova Messenger will restart automatically when it finishes.");
    }

    // The composer.
    QString composerHint() const override { return QStringLiteral("Message"); }
    QString composerSend() const override { return QStringLiteral("Send"); }
    QString composerAttach() const override { return QStringLiteral("Attach"); }
    QString composerRecordAudio() const override { return QStringLiteral("Record audio"); }
    QString composerCancelReply() const override { return QStringLiteral("Cancel reply"); }
    QString composerDismissLinkPreview() const override { return QStringLiteral("Dismiss link preview"); }
    QString composerCancelRecording() const override { return QStringLiteral("Cancel recording"); }
    QString composerSendAudio() const override { return QStringLiteral("Send audio"); }
};
