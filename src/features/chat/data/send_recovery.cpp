#include "features/chat/data/send_recovery.h"

#include "core/logger/app_logger.h"

SendRecovery::SendRecovery(std::shared_ptr<Clock> clock, Steps steps, bool recover)
    : m_clock(std::move(clock))
    , m_steps(std::move(steps))
    , m_recover(recover)
    , m_sweepDone(std::make_shared<QPromise<void>>())
{
    m_sweepDone->start();
    m_sweep = m_sweepDone->future();
}

SendRecovery::~SendRecovery()
{
    // Sends waiting for a sweep that never ran go on.
    if (!m_sweep.isFinished())
        m_sweepDone->finish();
}

QCoro::Task<> SendRecovery::run()
{
    QList<qint64> ids;
    if (m_recover) {
        try {
            auto sweeping = m_steps.markStale();
            ids = co_await sweeping;
        } catch (...) {
            ids.clear(); // nothing recovered; nothing changed either
        }
    }
    m_sweepDone->finish();
    // Both wait side by side; the resends come first when the delay ends.
    auto resending = _autoResendRecovered(std::move(ids));
    auto draining = _drenarAposArranque();
    co_await resending;
    co_await draining;
}

QCoro::Task<> SendRecovery::_autoResendRecovered(QList<qint64> ids)
{
    if (ids.isEmpty())
        co_return;
    auto pause = m_clock->sleep(kDelay);
    co_await pause;
    for (qint64 id : ids) {
        if (m_steps.stopped())
            co_return;
        try {
            auto retrying = m_steps.retry(id);
            co_await retrying;
        } catch (...) {
            appLog().d(QStringLiteral("[chat] auto-reenvio de %1 falhou").arg(id), std::current_exception());
        }
        if (m_steps.resent) {
            try {
                auto forgetting = m_steps.resent(id);
                co_await forgetting;
            } catch (...) {
                // Still recorded: the next start resends it once more, under its own nonce.
            }
        }
    }
}

QCoro::Task<> SendRecovery::_drenarAposArranque()
{
    auto pause = m_clock->sleep(kDelay);
    co_await pause;
    if (!m_steps.stopped()) {
        auto draining = m_steps.drain();
        co_await draining;
    }
}
