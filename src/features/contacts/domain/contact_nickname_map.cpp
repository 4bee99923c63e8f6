#include "features/contacts/domain/contact_nickname_map.h"

#include <QJsonDocument>
#include <QJsonArray>

std::optional<ContactNickname> ContactNicknameMap::value(const QString& key) const
{
    for (const auto& [k, v] : m_entries)
        if (k == key)
            return v;
    return std::nullopt;
}

void ContactNicknameMap::insert(const QString& key, const ContactNickname& nickname)
{
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = nickname;
            return;
        }
    }
    m_entries.append({key, nickname});
}

void ContactNicknameMap::remove(const QString& key)
{
    m_entries.removeIf([&](const auto& entry) { return entry.first == key; });
}

QByteArray ContactNicknameMap::toJsonText() const
{
    // QJsonObject would sort the members by name; the map's own order is kept instead.
    QByteArray out = "{";
    bool first = true;
    for (const auto& [key, nickname] : m_entries) {
        if (!first)
            out += ',';
        first = false;
        // A one-element array gives the key's JSON string form with every escape applied.
        out += QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        out += ':';
        out += QJsonDocument(nickname.toJson()).toJson(QJsonDocument::Compact);
    }
    out += '}';
    return out;
}
