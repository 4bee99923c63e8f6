#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

/// A named set of conversations the user keeps on the server, addressed by target keys
/// ("dm:<user>", "group:<id>").
class CustomList {
public:
    CustomList() = default;
    /// The title is cleaned for display (sanitizeForText); duplicate items are dropped,
    /// the first occurrence keeping its place.
    CustomList(qint64 id, const QString& title, const QStringList& items, qint64 count = 0);

    qint64 id() const { return m_id; }
    const QString& title() const { return m_title; }
    /// 0 as read from the server; the number of the list's non-archived conversations once
    /// the sidebar publishes it.
    qint64 count() const { return m_count; }
    /// Target keys, in insertion order, without duplicates.
    const QStringList& items() const { return m_items; }

    /// A copy whose count is n.
    CustomList comContagem(qint64 n) const;

    /// "CustomList(id: <id>, title: <title>, items: <number of items>)".
    QString toString() const;

    /// A list from the server's JSON, or nothing unless the value is an object whose "id"
    /// reads as an integer above 0. Items: the non-null elements of "items" as trimmed
    /// texts, empty ones and repeats dropped.
    static std::optional<CustomList> fromJson(const QJsonValue& value);

    /// Same id, same title and the same set of items (order aside); count does not count.
    friend bool operator==(const CustomList& a, const CustomList& b);

private:
    qint64 m_id = 0;
    QString m_title;
    qint64 m_count = 0;
    QStringList m_items;
};

size_t qHash(const CustomList& list, size_t seed = 0);
