#pragma once

#include "screens/integrations/integrations_page_model.h"

/// The API keys page: the company's keys (label, visible prefix, scopes), creating,
/// rotating and revoking them. A new key's secret goes straight to `tokenIssued` for its
/// one-time dialog and is kept nowhere else.
class ApiKeysViewModel : public IntegrationsPageModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ApiKeysViewModel(QObject* parent = nullptr);

    Q_INVOKABLE void createKey(const QString& label);
    /// Creates the replacement first; the old key is revoked only after that succeeded.
    Q_INVOKABLE void rotateKey(qint64 keyId, const QString& label);
    Q_INVOKABLE void revokeKey(qint64 keyId);

    QCoro::Task<> createKeyNow(QString label);
    QCoro::Task<> rotateKeyNow(qint64 keyId, QString label);
    QCoro::Task<> revokeKeyNow(qint64 keyId);

    /// The line shown with a new key when the old one could not be revoked.
    static QString oldKeyStillActiveText(const QString& error);

signals:
    /// A key was issued: its secret, and a warning to show with it (empty when none).
    void tokenIssued(const QString& token, const QString& warning);

protected:
    QCoro::Task<Result<QList<QVariantMap>>> fetchRows(std::shared_ptr<IntegrationsRepository> repository,
                                                     qint64 companyId) override;
};
