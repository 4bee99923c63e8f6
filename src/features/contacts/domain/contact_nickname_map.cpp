#include "features/contacts/domain/contact_nickname_map.h"

#include "core/json/ordered_json.h"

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
    // The map's own order is kept (QJsonObject would sort the members by name).
    OrderedJsonMembers members;
    for (const auto& [key, nickname] : m_entries)
        members.append({key, nickname.toJson()});
    return orderedJsonObject(members);
}
