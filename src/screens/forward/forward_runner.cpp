/*
 * Turns the loosely typed lists from QML into clean ids and targets, then forwards them in a
 * detached coroutine. run refuses while a forward is in progress, and otherwise raises running and
 * returns at once; the outcome arrives later through finished. The container comes from attach or,
 * failing that, from QML when the component completes, and until then run returns false.
 */
#include "screens/forward/forward_runner.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/providers/qml_services.h"
#include "data/session/session_api_client_provider.h"
#include "features/forward/data/forward_sender.h"
#include "features/forward/domain/forward_target_rules.h"

ForwardRunner::ForwardRunner(QObject* parent)
    : QObject(parent)
{
}

ForwardRunner::~ForwardRunner() = default;

void ForwardRunner::componentComplete()
{
    if (!m_container)
        m_container = QmlServices::container(this);
}

bool ForwardRunner::run(const QVariantList& messageIds, const QStringList& receivers, const QVariantList& groupIds)
{
    if (m_running || !m_container)
        return false;
    QList<qint64> ids;
    // A value that is not a number converts to 0 and is dropped with the other non-positive ids.
    // Repeats are dropped and the first position is kept: [102, 101, 0, 102] becomes [102, 101].
    for (const QVariant& id : messageIds)
        if (const qint64 value = id.toLongLong(); value > 0 && !ids.contains(value))
            ids.append(value);
    ForwardTargets targets;
    // Trimming serves only to detect blank names; the receiver is passed on as given.
    for (const QString& receiver : receivers)
        if (!receiver.trimmed().isEmpty())
            targets.receivers.append(receiver);
    for (const QVariant& group : groupIds)
        if (const qint64 value = group.toLongLong(); value > 0)
            targets.conversationIds.append(value);
    if (ids.isEmpty() || targets.isEmpty())
        return false;
    std::shared_ptr<ApiClient> client;
    try {
        client = m_container->read(sessionApiClientProvider);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[forward] cliente HTTP indisponível"), error);
        return false;
    }
    // Raised only after every check has passed, so no path that returns false leaves the runner
    // marked as busy.
    m_running = true;
    emit runningChanged();
    // The lambda copies the client, ids and targets because run returns before the forward ends.
    detached(
        [self = QPointer<ForwardRunner>(this), client, ids, targets]() -> QCoro::Task<> {
            auto forwarding = forwardMessages(client, ids, targets);
            const ForwardOutcome outcome = co_await forwarding;
            if (!self)
                co_return;
            // Cleared before finished is emitted, so a handler of that signal can start the next
            // forward.
            self->m_running = false;
            emit self->runningChanged();
            const std::optional<qint64> open =
                outcome.forwarded > 0 ? conversaAposEncaminhar(targets) : std::nullopt;
            emit self->finished(outcome.summary(), open.value_or(0));
        },
        QStringLiteral("[forward] encaminhamento"));
    return true;
}
