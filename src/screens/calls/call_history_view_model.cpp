/*
 * Loads the call history through a leased provider and turns its state into a status, an error
 * text and rows. Provider changes and search edits both end in rebuild, which derives everything
 * again from the current value and m_query. A refresh only sets m_refreshing and asks the provider
 * again; rebuild clears the flag when a result or an error arrives.
 */
#include "screens/calls/call_history_view_model.h"

#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "core/time/clock_provider.h"
#include "features/calls/data/calls_providers.h"
#include "services/session/session_providers.h"

CallHistoryViewModel::CallHistoryViewModel(QObject* parent)
    : QObject(parent)
    , m_rows(new CallHistoryRowsModel(this))
{
}

CallHistoryViewModel::~CallHistoryViewModel() = default;

void CallHistoryViewModel::componentComplete()
{
    m_container = QmlServices::container(this);
    if (!m_container)
        return;
    try {
        m_lease = m_container->lease(callHistoryProvider(QString()));
    } catch (const std::exception& error) {
        // A failed lease is only logged: rebuild shows the error status when there is no value.
        appLog().w(QStringLiteral("[call-ui] histórico indisponível"), error);
    }
    m_followed = new FollowedAsyncValue(
        m_container, callHistoryProvider(QString()),
        [this]() -> std::shared_ptr<AsyncValueBase> { return m_lease.get(); }, this);
    connect(m_followed, &FollowedAsyncValue::changed, this, &CallHistoryViewModel::rebuild);
    // Shows the state the provider already has, without waiting for its next change.
    rebuild();
}

void CallHistoryViewModel::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    // The typed text stays as it is for the field, while the filter uses the normalised form: "
    // Ana " filters by "ana".
    m_query = CallHistoryRows::queryOf(text);
    emit searchTextChanged();
    rebuild();
}

void CallHistoryViewModel::refresh()
{
    if (!m_followed || !m_lease)
        return;
    // Set before the provider is asked, so that a loading state announced during the call already
    // finds the flag and leaves the list in place.
    m_refreshing = true;
    emit stateChanged();
    m_followed->refresh();
}

void CallHistoryViewModel::rebuild()
{
    // The cast is unchecked and holds because the followed provider is the one m_lease is typed
    // for. Both must change together.
    const auto value = m_followed ? std::static_pointer_cast<AsyncValue<QList<CallHistoryEntry>>>(m_followed->value())
                                  : nullptr;
    // A refresh keeps the list on screen, under its indicator, until the new one arrives.
    if (m_refreshing && value && value->isLoading() && m_status != u"loading") {
        emit stateChanged();
        return;
    }
    QString status = QStringLiteral("loading");
    QString errorText;
    QList<CallHistoryEntry> shown;
    if (!value) {
        status = QStringLiteral("error");
        errorText = QStringLiteral("Bad state: Falha inesperada.");
    } else if (value->hasError()) {
        // Tested before hasValue, so a value that carries both an error and data shows the error.
        status = QStringLiteral("error");
        errorText = sanitizeForText(QStringLiteral("Bad state: ") + value->errorMessage());
    } else if (value->hasValue()) {
        for (const CallHistoryEntry& entry : *value->value())
            if (CallHistoryRows::matches(entry, m_query))
                shown << entry;
        status = shown.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    }
    // An error ends the refresh too, otherwise the indicator would stay on after a failed fetch.
    if (status != u"loading")
        m_refreshing = false;
    QDateTime now = QDateTime::currentDateTime();
    if (m_container)
        now = m_container->read(clockProvider)->now().toLocalTime();
    // Applied before stateChanged, so the rows are in place when the view sees the new status. In
    // the loading and error states shown is empty, which clears the list.
    m_rows->apply(CallHistoryRows::group(shown), now);
    m_status = status;
    m_errorText = errorText;
    emit stateChanged();
}
