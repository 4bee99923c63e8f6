/*
 * Turns the connectivity source's reports into one online flag and signals its changes. Both the
 * source's change signal and a single check at construction end in apply(), which drops reports
 * that leave the flag as it was. Errors from either path are logged and leave the flag alone.
 */
#include "data/net/connectivity_network_monitor.h"

#include "core/logger/app_logger.h"

#include <QPointer>

ConnectivityNetworkMonitor::ConnectivityNetworkMonitor(std::shared_ptr<ConnectivitySource> source, QObject* parent)
    : NetworkMonitor(parent)
    , m_source(std::move(source))
{
    subscribe();
}

ConnectivityNetworkMonitor::~ConnectivityNetworkMonitor()
{
    dispose();
}

void ConnectivityNetworkMonitor::subscribe()
{
    try {
        m_source->listen();
        m_changes = connect(m_source.get(), &ConnectivitySource::changed, this, &ConnectivityNetworkMonitor::apply);
        m_errors = connect(m_source.get(), &ConnectivitySource::failed, this, [](const QString& error) {
            AppLogger::instance().w(QStringLiteral("[rede] stream de conectividade falhou"), error);
        });
    } catch (const std::exception& e) {
        AppLogger::instance().w(QStringLiteral("[rede] assinatura de conectividade falhou (seguindo otimista)"), e);
    }
    readInitialState(); // not awaited: the constructor returns before the platform answers
}

QCoro::Task<void> ConnectivityNetworkMonitor::readInitialState()
{
    // The monitor may be destroyed during the wait: the guarded pointer detects that, and the
    // local shared pointer keeps the source alive until its check has answered.
    QPointer<ConnectivityNetworkMonitor> self(this);
    std::shared_ptr<ConnectivitySource> source = m_source;
    try {
        QCoro::Task<QStringList> pending = source->check();
        const QStringList kinds = co_await pending;
        if (self)
            self->apply(kinds);
    } catch (const std::exception& e) {
        AppLogger::instance().d(QStringLiteral("[rede] checkConnectivity falhou (ignorado)"), e);
    }
}

void ConnectivityNetworkMonitor::apply(const QStringList& kinds)
{
    const bool online = ConnectivitySource::hasLink(kinds);
    if (online == m_online)
        return;
    m_online = online;
    AppLogger::instance().i(QStringLiteral("[rede] agora ") + (online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE")));
    // dispose() does not stop a check still under way, so its answer can arrive here later; it
    // updates the flag but emits nothing.
    if (!m_closed)
        emit statusChange(online);
}

// May run twice, by an explicit call and again from the destructor: the cleared connections make
// the second run harmless.
void ConnectivityNetworkMonitor::dispose()
{
    if (m_changes)
        disconnect(m_changes);
    if (m_errors)
        disconnect(m_errors);
    m_changes = {};
    m_errors = {};
    m_closed = true;
}
