/*
 * Works out what a push opens by trying its fields in a fixed order. A call id settles the link on
 * its own; otherwise the group and the chat user are found separately, first in the data and then
 * in the query of "open_url". A link may end up with both, or with neither.
 */
#include "data/push/deep_link_do_push.h"

#include "core/json/json_read.h"
#include "data/push/push_data.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

QVariant firstPresent(const QVariantMap& data, const char* key, const char* fallback)
{
    // Only a missing or null value gives way to the fallback: with "conversation_id" 0 and "group"
    // 7, the 0 is returned and later refused as an id.
    const QVariant value = data.value(QLatin1String(key));
    if (value.isValid() && !value.isNull())
        return value;
    return data.value(QLatin1String(fallback));
}

} // namespace

std::optional<qint64> idDeGrupoDoPush(const QVariant& value)
{
    std::optional<qint64> id;
    // Reals and booleans reach the default branch and give no id.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        id = value.toLongLong();
        break;
    case QMetaType::QString: {
        const QString text = value.toString();
        // Digits with an optional sign, nothing around them.
        if (!text.isEmpty() && !text.front().isSpace() && !text.back().isSpace())
            id = JsonRead::parseDecimal(text);
        break;
    }
    default:
        break;
    }
    if (!id || *id < 1)
        return std::nullopt;
    return id;
}

PushDeepLink deepLinkDoPush(const QVariantMap& data)
{
    PushDeepLink link;
    std::optional<QString> callId = PushData::texto(data.value(QStringLiteral("callId")));
    if (!callId)
        callId = PushData::texto(data.value(QStringLiteral("call_id")));
    // A call leaves the other fields unset, whatever else the data holds.
    if (callId) {
        link.callId = callId;
        link.callIntent = QStringLiteral("incoming");
        return link;
    }
    link.groupId = idDeGrupoDoPush(firstPresent(data, "conversation_id", "group"));
    const QVariant chat = firstPresent(data, "chat", "sender");
    if (chat.typeId() == QMetaType::QString && !chat.toString().isEmpty())
        link.chatUser = chat.toString();

    const QVariant openUrl = data.value(QStringLiteral("open_url"));
    if (openUrl.typeId() == QMetaType::QString) {
        const QString url = openUrl.toString();
        if (!link.groupId) {
            // The leading ? or & stops a match inside a longer name, such as "subgroup=5".
            static const QRegularExpression group(QStringLiteral("[?&]group=(\\d+)"));
            const QRegularExpressionMatch m = group.match(url);
            if (m.hasMatch())
                link.groupId = idDeGrupoDoPush(m.captured(1));
        }
        if (!link.chatUser) {
            // The user ends at the next &: "?chat=ana%20b&group=12" gives "ana b".
            static const QRegularExpression chatUser(QStringLiteral("[?&]chat=([^&]+)"));
            const QRegularExpressionMatch m = chatUser.match(url);
            if (m.hasMatch())
                link.chatUser = QUrl::fromPercentEncoding(m.captured(1).toUtf8());
        }
    }
    return link;
}
