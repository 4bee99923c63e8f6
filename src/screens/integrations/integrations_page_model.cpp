#include "screens/integrations/integrations_page_model.h"

#include "core/providers/qml_services.h"
#include "features/integrations/data/integrations_providers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

IntegrationsPageModel::IntegrationsPageModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

IntegrationsPageModel::~IntegrationsPageModel() = default;

void IntegrationsPageModel::componentComplete()
{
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

int IntegrationsPageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant IntegrationsPageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QList<QByteArray> keys = roleKeys();
    const int at = role - Qt::UserRole - 1;
    if (at < 0 || at >= keys.size())
        return {};
    return m_rows[index.row()].value(QString::fromLatin1(keys[at]));
}

QHash<int, QByteArray> IntegrationsPageModel::roleNames() const
{
    QHash<int, QByteArray> names;
    const QList<QByteArray> keys = roleKeys();
    for (int i = 0; i < keys.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, keys[i]);
    return names;
}

QCoro::Task<Result<QList<QVariantMap>>> IntegrationsPageModel::fetchRows(std::shared_ptr<IntegrationsRepository>, qint64)
{
    co_return Ok(QList<QVariantMap>());
}

QList<QByteArray> IntegrationsPageModel::roleKeys() const
{
    return {};
}

void IntegrationsPageModel::reload()
{
    reloadNow();
}

QCoro::Task<> IntegrationsPageModel::reloadNow()
{
    QPointer<IntegrationsPageModel> self(this);
    const std::shared_ptr<IntegrationsRepository> repository = m_repository;
    if (!repository)
        co_return;
    setLoading(true);
    setError(QString());
    QCoro::Task<Result<QList<QVariantMap>>> pending = fetchRows(repository, m_companyId);
    const Result<QList<QVariantMap>> rows = co_await std::move(pending);
    if (!self)
        co_return;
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

void IntegrationsPageModel::setRows(QList<QVariantMap> rows)
{
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        emit countChanged();
}
