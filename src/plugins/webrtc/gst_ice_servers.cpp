#include "plugins/webrtc/gst_ice_servers.h"

#include "plugins/webrtc/gst_includes.h"

#include <QJsonArray>
#include <QUrl>

namespace {

/// Restricts ICE to the loopback address, without ICE-TCP.
void gstLimitIceToLoopback(GstElement* webrtc)
{
    GstObject* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (!ice)
        return;
    gboolean added = FALSE;
    if (g_signal_lookup("add-local-ip-address", G_OBJECT_TYPE(ice)))
        g_signal_emit_by_name(ice, "add-local-ip-address", "127.0.0.1", &added);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "ice-tcp"))
        g_object_set(ice, "ice-tcp", FALSE, nullptr);
    gst_object_unref(ice);
}

} // namespace

GstIceServers GstIceServers::fromConfiguration(const QJsonObject& configuration)
{
    GstIceServers servers;
    for (const QJsonValue& server : configuration.value(QStringLiteral("iceServers")).toArray()) {
        const QJsonObject entry = server.toObject();
        for (const QJsonValue& url : entry.value(QStringLiteral("urls")).toArray()) {
            const QString text = url.toString();
            if (text.startsWith(QLatin1String("stun:")) && servers.stun.isEmpty())
                servers.stun = stunUri(text);
            else if (text.startsWith(QLatin1String("turn:")) || text.startsWith(QLatin1String("turns:")))
                servers.turns.append(turnUri(text, entry.value(QStringLiteral("username")).toString(),
                                             entry.value(QStringLiteral("credential")).toString()));
        }
    }
    return servers;
}

QString GstIceServers::stunUri(const QString& url)
{
    if (url.startsWith(QLatin1String("stun:")) && !url.startsWith(QLatin1String("stun://")))
        return QStringLiteral("stun://") + url.mid(5);
    return url;
}

QString GstIceServers::turnUri(const QString& url, const QString& username, const QString& credential)
{
    QString scheme = url.section(QLatin1Char(':'), 0, 0);
    QString rest = url.section(QLatin1Char(':'), 1);
    if (rest.startsWith(QLatin1String("//")))
        rest = rest.mid(2);
    return scheme + QStringLiteral("://") + QString::fromUtf8(QUrl::toPercentEncoding(username)) + QLatin1Char(':')
           + QString::fromUtf8(QUrl::toPercentEncoding(credential)) + QLatin1Char('@') + rest;
}

bool GstIceServers::isLoopbackCandidate(const QString& candidate)
{
    // "candidate:<foundation> <component> <transport> <priority> <address> <port> typ ..."
    const QStringList fields = candidate.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return fields.size() > 4 && fields.at(4) == QLatin1String("127.0.0.1");
}

void GstIceServers::applyTo(GstElement* webrtc, bool loopbackOnly) const
{
    if (!stun.isEmpty())
        g_object_set(webrtc, "stun-server", stun.toUtf8().constData(), nullptr);
    for (const QString& turn : turns) {
        gboolean added = FALSE;
        g_signal_emit_by_name(webrtc, "add-turn-server", turn.toUtf8().constData(), &added);
    }
    if (loopbackOnly)
        gstLimitIceToLoopback(webrtc);
}
