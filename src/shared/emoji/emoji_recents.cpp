/*
 * Turns the stored text into a list, puts a chosen emoji in front of it and writes it back as
 * compact JSON; the functions keep no state.
 */
#include "shared/emoji/emoji_recents.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace EmojiRecents {

QStringList remember(const QStringList& list, const QString& emoji)
{
    const QString chosen = emoji.trimmed();
    if (chosen.isEmpty() || chosen.size() > kMaxItemLength)
        return list;
    QStringList out{chosen};
    // Skipping the older copy moves the emoji instead of repeating it: remembering b in [a, b, c]
    // gives [b, a, c].
    for (const QString& item : list) {
        if (out.size() >= kMaximum)
            break;
        if (item != chosen)
            out.append(item);
    }
    return out;
}

QStringList parse(const QString& stored)
{
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    QStringList out;
    if (!document.isArray())
        return out;
    for (const QJsonValue& value : document.array()) {
        // A value that is not a string reads as an empty one, so numbers and nulls are dropped by
        // the test below.
        const QString item = value.toString().trimmed();
        if (item.isEmpty() || item.size() > kMaxItemLength || out.contains(item))
            continue;
        out.append(item);
        if (out.size() >= kMaximum)
            break;
    }
    return out;
}

QString format(const QStringList& list)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

} // namespace EmojiRecents
