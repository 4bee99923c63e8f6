/*
 * Lists a company's API keys and creates, rotates and revokes them through the integrations
 * repository. The invokable methods start coroutines that wait for the server and then report
 * through signals: a failure as actionFailed, a new secret as tokenIssued. A successful revocation
 * reloads the list. Since the page can close during a wait, members are touched afterwards only if
 * the guarded pointer is still set.
 */
#include "screens/integrations/api_keys_view_model.h"

#include "features/integrations/data/integrations_repository.h"

#include <QPointer>

ApiKeysViewModel::ApiKeysViewModel(QObject* parent)
    : IntegrationsPageModel({"keyId", "label", "keyPrefix", "scopes"}, parent)
{
}

QCoro::Task<Result<QList<QVariantMap>>> ApiKeysViewModel::fetchRows(std::shared_ptr<IntegrationsRepository> repository,
                                                                   qint64 companyId)
{
    QCoro::Task<Result<QList<ApiKey>>> pending = repository->listKeys(companyId);
    const Result<QList<ApiKey>> keys = co_await std::move(pending);
    // The cause travels with the message, so the caller receives the repository's failure intact.
    if (keys.isErr())
        co_return Err(keys.error(), keys.cause());
    QList<QVariantMap> rows;
    // The map keys must match the role names given to the constructor, or a column would have no
    // value.
    for (const ApiKey& key : keys.value())
        rows << QVariantMap{{QStringLiteral("keyId"), key.id},
                            {QStringLiteral("label"), key.label},
                            {QStringLiteral("keyPrefix"), key.keyPrefix},
                            {QStringLiteral("scopes"), key.scopes}};
    co_return Ok(rows);
}

QString ApiKeysViewModel::oldKeyStillActiveText(const QString& error)
{
    return QStringLiteral("A chave antiga continua ativa: ") + error;
}

void ApiKeysViewModel::createKey(const QString& label)
{
    createKeyNow(label);
}

void ApiKeysViewModel::rotateKey(qint64 keyId, const QString& label)
{
    rotateKeyNow(keyId, label);
}

void ApiKeysViewModel::revokeKey(qint64 keyId)
{
    revokeKeyNow(keyId);
}

// The label is taken by value because the coroutine may resume after the caller's string is gone;
// the frame keeps its own copy.
QCoro::Task<> ApiKeysViewModel::createKeyNow(QString label)
{
    QPointer<ApiKeysViewModel> self(this);
    // Holding the repository in the frame keeps it alive until the request ends, even if the page
    // is destroyed.
    const std::shared_ptr<IntegrationsRepository> repository = this->repository();
    if (!repository)
        co_return;
    QCoro::Task<Result<CreatedApiKey>> pending = repository->createKey(companyId(), label);
    const Result<CreatedApiKey> created = co_await std::move(pending);
    if (!self)
        co_return;
    if (created.isErr())
        emit actionFailed(created.error());
    else
        emit tokenIssued(created.value().tokenOnce, QString());
}

QCoro::Task<> ApiKeysViewModel::rotateKeyNow(qint64 keyId, QString label)
{
    QPointer<ApiKeysViewModel> self(this);
    const std::shared_ptr<IntegrationsRepository> repository = this->repository();
    if (!repository)
        co_return;
    QCoro::Task<Result<KeyRotation>> pending = repository->rotateKey(companyId(), keyId, label);
    const Result<KeyRotation> rotated = co_await std::move(pending);
    if (!self)
        co_return;
    if (rotated.isErr()) {
        emit actionFailed(rotated.error());
        co_return;
    }
    // A rotation can succeed in part: the new key exists but revoking the old one failed. That
    // still counts as success here, since reporting it as a failure would lose the new secret.
    const KeyRotation& rotation = rotated.value();
    // With a revocation error "x" the warning reads "A chave antiga continua ativa: x"; without
    // one it is empty.
    emit tokenIssued(rotation.created.tokenOnce,
                     rotation.revocationError ? oldKeyStillActiveText(*rotation.revocationError) : QString());
}

QCoro::Task<> ApiKeysViewModel::revokeKeyNow(qint64 keyId)
{
    QPointer<ApiKeysViewModel> self(this);
    const std::shared_ptr<IntegrationsRepository> repository = this->repository();
    if (!repository)
        co_return;
    QCoro::Task<Result<void>> pending = repository->revokeKey(companyId(), keyId);
    const Result<void> revoked = co_await std::move(pending);
    if (!self)
        co_return;
    // Reloading happens on success alone, so a failed revocation leaves the listed rows as they
    // are.
    if (revoked.isErr())
        emit actionFailed(revoked.error());
    else
        reload();
}
