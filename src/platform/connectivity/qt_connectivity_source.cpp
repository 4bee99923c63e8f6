/*
 * Translates Qt's reachability and transport medium into the list of link kinds. listen() connects
 * the backend's two change signals to emitCurrent(), while check() reads the same state on demand.
 * Between hold() and release() neither touches the backend: listen() leaves a flag and check()
 * sleeps on released().
 */
#include "platform/connectivity/qt_connectivity_source.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

#include <stdexcept>

QNetworkInformation* QtConnectivitySource::backend()
{
    // Qt keeps one backend for the whole process, so it is loaded only when no instance exists
    // yet.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        throw std::runtime_error("no network information backend is available");
    return info;
}

void QtConnectivitySource::listen()
{
    if (m_held) {
        m_listenWanted = true;
        return;
    }
    QNetworkInformation* info = backend();
    // A second connection would deliver each change twice. The backend is fetched before this
    // test, so a repeated call can still throw.
    if (m_listening)
        return;
    connect(info, &QNetworkInformation::reachabilityChanged, this, &QtConnectivitySource::emitCurrent);
    connect(info, &QNetworkInformation::transportMediumChanged, this, &QtConnectivitySource::emitCurrent);
    m_listening = true;
}

QCoro::Task<QStringList> QtConnectivitySource::check()
{
    if (m_held) {
        // The source may be destroyed during the wait, so this pointer is tested before any member
        // is used again.
        QPointer<QtConnectivitySource> self(this);
        co_await qCoro(this, &QtConnectivitySource::released);
        if (!self)
            throw std::runtime_error("the connectivity source was closed");
    }
    co_return currentKinds();
}

void QtConnectivitySource::hold()
{
    m_held = true;
}

void QtConnectivitySource::release()
{
    if (!m_held)
        return;
    // Cleared before anything else: the listen() below would otherwise only set the wish again.
    m_held = false;
    emit released();
    if (!m_listenWanted)
        return;
    m_listenWanted = false;
    try {
        listen();
    } catch (const std::exception& error) {
        // The callers of listen() returned long ago, so the exception has nobody to reach and
        // becomes a signal.
        emit failed(QString::fromUtf8(error.what()));
    }
}

QStringList QtConnectivitySource::currentKinds()
{
    QNetworkInformation* info = backend();
    return kindsFor(info->reachability(), info->transportMedium());
}

void QtConnectivitySource::emitCurrent()
{
    emit changed(currentKinds());
}

QStringList QtConnectivitySource::kindsFor(QNetworkInformation::Reachability reachability,
                                           QNetworkInformation::TransportMedium medium)
{
    // Disconnected wins over the medium: Disconnected with Ethernet gives "none", while an unknown
    // reachability with WiFi gives "wifi".
    if (reachability == QNetworkInformation::Reachability::Disconnected)
        return {QStringLiteral("none")};
    switch (medium) {
    case QNetworkInformation::TransportMedium::WiFi:
        return {QStringLiteral("wifi")};
    case QNetworkInformation::TransportMedium::Ethernet:
        return {QStringLiteral("ethernet")};
    case QNetworkInformation::TransportMedium::Cellular:
        return {QStringLiteral("mobile")};
    case QNetworkInformation::TransportMedium::Bluetooth:
    case QNetworkInformation::TransportMedium::Unknown:
        // Both end as "other", which hasLink() counts as a link.
        break;
    }
    return {QStringLiteral("other")};
}
