#include "platform/connectivity/qt_connectivity_source.h"

#include <stdexcept>

QNetworkInformation* QtConnectivitySource::backend()
{
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        throw std::runtime_error("no network information backend is available");
    return info;
}

void QtConnectivitySource::listen()
{
    QNetworkInformation* info = backend();
    if (m_listening)
        return;
    connect(info, &QNetworkInformation::reachabilityChanged, this, &QtConnectivitySource::emitCurrent);
    connect(info, &QNetworkInformation::transportMediumChanged, this, &QtConnectivitySource::emitCurrent);
    m_listening = true;
}

QCoro::Task<QStringList> QtConnectivitySource::check()
{
    co_return currentKinds();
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
        break;
    }
    return {QStringLiteral("other")};
}
