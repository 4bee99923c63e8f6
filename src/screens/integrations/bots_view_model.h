#pragma once

#include "screens/integrations/integrations_page_model.h"

/// The bots page: the company's bots, creating one, disabling one and issuing a new token,
/// which goes straight to `tokenIssued` for its one-time dialog.
class BotsViewModel : public IntegrationsPageModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit BotsViewModel(QObject* parent = nullptr);

    /// Whether the new-bot dialog may close: both fields hold more than blanks.
    Q_INVOKABLE static bool draftComplete(const QString& slug, const QString& displayName);
    /// Sends the trimmed fields; the slug exactly as typed otherwise.
    Q_INVOKABLE void createBot(const QString& slug, const QString& displayName);
    Q_INVOKABLE void disableBot(qint64 botId);
    Q_INVOKABLE void regenerateToken(qint64 botId);

    QCoro::Task<> createBotNow(QString slug, QString displayName);
    QCoro::Task<> disableBotNow(qint64 botId);
    QCoro::Task<> regenerateTokenNow(qint64 botId);

signals:
    void tokenIssued(const QString& token);

protected:
    QCoro::Task<Result<QList<QVariantMap>>> fetchRows(std::shared_ptr<IntegrationsRepository> repository,
                                                     qint64 companyId) override;
};
