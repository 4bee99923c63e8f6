#pragma once

#include "features/contacts/domain/contact_nickname.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

/// Nicknames by lower-cased user name, in the order their entries were first made.
class ContactNicknameMap {
public:
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    const QList<QPair<QString, ContactNickname>>& entries() const { return m_entries; }

    /// The entry under exactly this key.
    std::optional<ContactNickname> value(const QString& key) const;
    /// Sets the entry under the key, in the place of an earlier one.
    void insert(const QString& key, const ContactNickname& nickname);
    void remove(const QString& key);

    /// One JSON object, its members in the map's order.
    QByteArray toJsonText() const;

private:
    QList<QPair<QString, ContactNickname>> m_entries;
};
