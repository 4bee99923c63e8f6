/*
 * Reads, compares and hashes the user's named lists. fromJson filters the raw JSON and hands the
 * remaining texts to the constructor, which is where repeats are dropped. Equality and hashing
 * build on items being distinct, and both leave out the count and the order of the items.
 */
#include "features/conversations/domain/custom_list.h"

#include "core/json/json_read.h"
#include "core/text/ecma_text.h"
#include "core/text/sanitize.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

CustomList::CustomList(qint64 id, const QString& title, const QStringList& items, qint64 count)
    : m_id(id)
    , m_title(sanitizeForText(title))
    , m_count(count)
{
    // The set answers whether an item was met, while m_items keeps the order: "dm:a", "group:1",
    // "dm:a" leaves "dm:a", "group:1".
    QSet<QString> seen;
    for (const QString& item : items)
        if (!seen.contains(item)) {
            seen.insert(item);
            m_items.append(item);
        }
}

CustomList CustomList::comContagem(qint64 n) const
{
    CustomList copy = *this;
    copy.m_count = n;
    return copy;
}

QString CustomList::toString() const
{
    return QStringLiteral("CustomList(id: %1, title: %2, items: %3)")
        .arg(QString::number(m_id), m_title, QString::number(m_items.size()));
}

std::optional<CustomList> CustomList::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject json = value.toObject();
    const QJsonValue idValue = json.value(QLatin1StringView("id"));
    // An absent or unreadable id becomes 0, so the check below rejects it together with zero and
    // negative ids.
    const qint64 id = JsonRead::isPresent(idValue) ? JsonRead::integer(idValue).value_or(0) : 0;
    if (id <= 0)
        return std::nullopt;
    QStringList items;
    const QJsonValue itemsValue = json.value(QLatin1StringView("items"));
    if (itemsValue.isArray()) {
        for (const QJsonValue& element : itemsValue.toArray()) {
            const std::optional<QString> text = JsonRead::text(element);
            if (!text)
                continue;
            // Trimming has to come before the constructor compares items, so that " dm:a" and
            // "dm:a" end up as one key.
            QString key = EcmaText::trim(*text);
            if (!key.isEmpty())
                items.append(std::move(key));
        }
    }
    return CustomList(id, JsonRead::textOrEmpty(json.value(QLatin1StringView("title"))), items);
}

bool operator==(const CustomList& a, const CustomList& b)
{
    if (a.id() != b.id() || a.title() != b.title() || a.items().size() != b.items().size())
        return false;
    // The sizes already match and neither side has repeats, so finding each item of a in b is
    // enough to prove the sets equal.
    const QSet<QString> other(b.items().cbegin(), b.items().cend());
    for (const QString& item : a.items())
        if (!other.contains(item))
            return false;
    return true;
}

size_t qHash(const CustomList& list, size_t seed)
{
    // Only the number of items is hashed: an order-dependent hash of the items would give equal
    // lists different hashes.
    return qHashMulti(seed, list.id(), list.title(), list.items().size());
}
