/*
 * Runs the load cycle shared by listing pages: a derived model supplies rows through `fetchRows`,
 * and `reloadNow` wraps that call with the loading flag, the error text and the hand-over to the
 * keyed list. Whoever completes or builds the model must give it a repository first, because a
 * reload without one ends silently. Changing the company only stores and announces the id, so the
 * rows follow at the next reload.
 */
#include "screens/integrations/integrations_page_model.h"

#include "core/providers/qml_services.h"
#include "features/integrations/data/integrations_providers.h"
#include "shared/models/keyed_map_list.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

// The first role key doubles as the row key, compared as text: a numeric id 12 is keyed as "12".
IntegrationsPageModel::IntegrationsPageModel(const QByteArrayList& roleKeys, QObject* parent)
    : KeyedListModel(
          [id = QString::fromLatin1(roleKeys.value(0))](const QVariantMap& row) { return row.value(id).toString(); },
          keyed_map_list::roles(roleKeys), parent)
{
}

IntegrationsPageModel::~IntegrationsPageModel() = default;

void IntegrationsPageModel::componentComplete()
{
    // A repository handed over before QML completes the component wins over the container's.
    if (m_repository)
        return;
    if (ProviderContainer* container = QmlServices::container(this))
        m_repository = container->read(integrationsRepositoryProvider);
}

void IntegrationsPageModel::setRepository(std::shared_ptr<IntegrationsRepository> repository)
{
    m_repository = std::move(repository);
}

void IntegrationsPageModel::setCompanyId(qint64 companyId)
{
    if (companyId == m_companyId)
        return;
    m_companyId = companyId;
    emit companyIdChanged();
}

QCoro::Task<Result<QList<QVariantMap>>> IntegrationsPageModel::fetchRows(std::shared_ptr<IntegrationsRepository>, qint64)
{
    co_return Ok(QList<QVariantMap>());
}

void IntegrationsPageModel::reload()
{
    reloadNow();
}

QCoro::Task<> IntegrationsPageModel::reloadNow()
{
    // The page may be destroyed while the listing is awaited, so members are touched afterwards
    // only if this pointer still holds.
    QPointer<IntegrationsPageModel> self(this);
    // The local copy keeps the repository alive across the await even if the model goes away or
    // gets another one.
    const std::shared_ptr<IntegrationsRepository> repository = m_repository;
    if (!repository)
        co_return;
    setLoading(true);
    setError(QString());
    QCoro::Task<Result<QList<QVariantMap>>> pending = fetchRows(repository, m_companyId);
    const Result<QList<QVariantMap>> rows = co_await std::move(pending);
    if (!self)
        co_return;
    // On failure `setRows` is skipped, which is what keeps the old rows in place.
    if (rows.isErr())
        setError(rows.error());
    else
        setRows(rows.value());
    setLoading(false);
}

void IntegrationsPageModel::copySecret(const QString& secret)
{
    auto* mime = new QMimeData;
    mime->setText(secret);
    // Password managers mark secrets this way; clipboard histories leave them out.
    mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void IntegrationsPageModel::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void IntegrationsPageModel::setError(const QString& error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}
