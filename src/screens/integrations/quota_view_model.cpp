/*
 * Holds the last loaded quota summary and derives each displayed value from it on demand through
 * `QuotaPresentation`, so nothing derived is cached. `reloadNow` fetches for the current company
 * and announces state through the single `changed` signal, once when loading starts and once when
 * it ends. Until the first success the getters return neutral values.
 */
#include "screens/integrations/quota_view_model.h"

#include "core/providers/qml_services.h"
#include "features/integrations/data/integrations_providers.h"
#include "screens/integrations/quota_presentation.h"

#include <QPointer>

QuotaViewModel::QuotaViewModel(QObject* parent)
    : QObject(parent)
{
}

QuotaViewModel::~QuotaViewModel() = default;

void QuotaViewModel::componentComplete()
{
    if (m_repository)
        return;
    if (ProviderContainer* container = QmlServices::container(this))
        m_repository = container->read(integrationsRepositoryProvider);
}

void QuotaViewModel::setRepository(std::shared_ptr<IntegrationsRepository> repository)
{
    m_repository = std::move(repository);
}

// Only the id changes here: the summary of the previous company stays until a reload succeeds.
void QuotaViewModel::setCompanyId(qint64 companyId)
{
    if (companyId == m_companyId)
        return;
    m_companyId = companyId;
    emit companyIdChanged();
}

QString QuotaViewModel::monthTitle() const
{
    return m_summary ? QuotaPresentation::monthTitle(*m_summary) : QString();
}

QString QuotaViewModel::usageLine() const
{
    return m_summary ? QuotaPresentation::usageLine(*m_summary) : QString();
}

double QuotaViewModel::barFraction() const
{
    // 0 draws an empty bar before the first load, as distinct from -1, which means there is no
    // limit.
    return m_summary ? QuotaPresentation::barFraction(*m_summary) : 0;
}

QString QuotaViewModel::barTone() const
{
    return m_summary ? QuotaPresentation::barTone(*m_summary) : QStringLiteral("primary");
}

QString QuotaViewModel::alertLine() const
{
    return m_summary ? QuotaPresentation::alertLine(*m_summary) : QString();
}

QString QuotaViewModel::alertTone() const
{
    return m_summary ? QuotaPresentation::alertTone(*m_summary) : QString();
}

QVariantList QuotaViewModel::bars() const
{
    QVariantList bars;
    if (!m_summary)
        return bars;
    // One scale for the whole history keeps the bars comparable. With a quota of 100 and months of
    // 50 and 125, the scale is 125 and the heights are 32 and 80.
    const double scale = QuotaPresentation::chartScale(m_summary->history, m_summary->quota);
    for (const QuotaHistoryEntry& entry : m_summary->history)
        bars << QVariantMap{{QStringLiteral("count"), entry.messageCount},
                            {QStringLiteral("label"), QuotaPresentation::periodLabel(entry.periodKey)},
                            {QStringLiteral("height"), QuotaPresentation::barHeight(entry.messageCount, scale)}};
    return bars;
}

void QuotaViewModel::reload()
{
    reloadNow();
}

QCoro::Task<> QuotaViewModel::reloadNow()
{
    // Guards against the view-model being destroyed during the await; the repository copy below
    // stays valid on its own.
    QPointer<QuotaViewModel> self(this);
    const std::shared_ptr<IntegrationsRepository> repository = m_repository;
    if (!repository)
        co_return;
    // Flag and error are both set before the one signal, so bindings never see loading together
    // with the old error.
    m_loading = true;
    m_error.clear();
    emit changed();
    QCoro::Task<Result<QuotaSummary>> pending = repository->getQuota(m_companyId);
    const Result<QuotaSummary> summary = co_await std::move(pending);
    if (!self)
        co_return;
    // A failure sets only the error and leaves `m_summary` alone, so `hasSummary` stays true after
    // an earlier success.
    if (summary.isErr())
        m_error = summary.error();
    else
        m_summary = summary.value();
    m_loading = false;
    emit changed();
}
