#include "features/chat/data/outbox_drain.h"

#include "core/logger/app_logger.h"

OutboxDrain::OutboxDrain(Steps steps)
    : m_steps(std::move(steps))
{
}

QCoro::Task<> OutboxDrain::run()
{
    if (m_steps.stopped())
        co_return;
    if (m_running) {
        // The pass under way may already have paused, or read its rows, before what
        // prompted this ask (the network back, the channel ready): one more pass follows it.
        m_again = true;
        co_return;
    }
    m_running = true;
    do {
        m_again = false;
        try {
            QCoro::Task<> draining = drain();
            co_await draining;
        } catch (...) {
            AppLogger::instance().w(QStringLiteral("[chat] drenagem da fila offline falhou"), std::current_exception());
        }
    } while (m_again && !m_steps.stopped());
    m_running = false;
}

QCoro::Task<> OutboxDrain::drain()
{
    AppLogger& log = AppLogger::instance();
    QCoro::Task<QList<MessageCacheRow>> reading = m_steps.queued();
    const QList<MessageCacheRow> all = co_await reading;
    // Rows another user left behind on this device are never sent under this session.
    QList<MessageCacheRow> rows;
    for (const MessageCacheRow& row : all)
        if (m_steps.owned(row))
            rows.append(row);
    if (rows.isEmpty())
        co_return;

    log.i(QStringLiteral("[chat] drenando fila offline: %1 item(ns)").arg(rows.size()));
    for (const MessageCacheRow& row : rows) {
        if (m_steps.stopped())
            co_return;
        try {
            QCoro::Task<> resending = m_steps.resend(row);
            co_await resending;
        } catch (...) {
            log.d(QStringLiteral("[chat] item da fila falhou"), std::current_exception());
        }
        QCoro::Task<std::optional<MessageCacheRow>> rereading = m_steps.reread(row.id);
        const std::optional<MessageCacheRow> now = co_await rereading;
        if (now && now->status == QLatin1String("queued")) {
            log.i(QStringLiteral("[chat] fila offline ainda sem rede — pausando"));
            co_return;
        }
    }
}
