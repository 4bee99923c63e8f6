/*
 * Reads the pages of media, links and documents exchanged in a conversation and prepares their
 * values for requests and display. parsePage hands the rows to parseItems and keeps the cursor for
 * the request that follows. Unusable rows are dropped one by one, so a bad row does not cost the
 * rest of the page.
 */
#include "features/profile/domain/shared_media.h"

#include "core/json/json_read.h"
#include "features/profile/domain/profile_rules.h"

#include <QJsonArray>
#include <QJsonObject>

QString sharedMediaTabKey(SharedMediaTab tab)
{
    switch (tab) {
    case SharedMediaTab::media: return QStringLiteral("media");
    case SharedMediaTab::links: return QStringLiteral("links");
    case SharedMediaTab::docs: return QStringLiteral("docs");
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer.
    return QStringLiteral("media");
}

QString SharedMediaItem::imageUrl(const QString& serverBase) const
{
    // The base may end in "/" or not: one trailing slash is dropped, so the path does not start
    // with two.
    return ProfileRules::baseWithoutSlash(serverBase) + QStringLiteral("/api/serve_image.php?id=") + QString::number(id);
}

namespace SharedMediaRules {

QList<SharedMediaItem> parseItems(const QJsonValue& items)
{
    QList<SharedMediaItem> out;
    if (!items.isArray())
        return out;
    for (const QJsonValue& row : items.toArray()) {
        if (!row.isObject())
            continue;
        const QJsonObject json = row.toObject();
        const std::optional<qint64> id = JsonRead::integer(json.value(QLatin1String("id")));
        // The id is what imageUrl puts in the address, so a row without a positive one is skipped,
        // while other absent values fall back to "" or 0.
        if (!id || *id <= 0)
            continue;
        SharedMediaItem item;
        item.id = *id;
        item.sender = JsonRead::textOrEmpty(json.value(QLatin1String("sender")));
        item.msgType = JsonRead::textOrEmpty(json.value(QLatin1String("msg_type")));
        item.message = JsonRead::textOrEmpty(json.value(QLatin1String("message")));
        item.fileName = JsonRead::textOrEmpty(json.value(QLatin1String("file_name")));
        item.fileSize = JsonRead::integer(json.value(QLatin1String("file_size"))).value_or(0);
        item.formattedTime = JsonRead::textOrEmpty(json.value(QLatin1String("formatted_time")));
        item.firstUrl = JsonRead::textOrEmpty(json.value(QLatin1String("first_url")));
        out.append(item);
    }
    return out;
}

SharedMediaPage parsePage(const QJsonObject& reply)
{
    SharedMediaPage page;
    page.items = parseItems(reply.value(QLatin1String("items")));
    page.nextBeforeId = JsonRead::integer(reply.value(QLatin1String("next_before_id"))).value_or(0);
    return page;
}

QString formatBytes(qint64 bytes)
{
    if (bytes < 1)
        return QStringLiteral("—");
    static const char* const units[] = {"B", "KB", "MB", "GB"};
    double value = double(bytes);
    int unit = 0;
    // Index 3 is the last unit, so the bound keeps the array access in range. 1536 is divided once
    // and gives "1.5 KB"; 5 * 1024^4 stops after three divisions as "5120.0 GB".
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    // QString::number ignores the locale: the decimal mark is always a point.
    const QString number = unit == 0 ? QString::number(bytes) : QString::number(value, 'f', 1);
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

} // namespace SharedMediaRules
