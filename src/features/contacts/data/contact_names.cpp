/*
 * Answers name questions by reading two live sources at the moment of each call, keeping no copy
 * of its own. The constructor forwards the change signals of both sources to one `changed`, so a
 * listener only has to ask again. User names are trimmed and compared in lower case, and a blank
 * name or a source that is missing gives no answer. Nicknames go before contact names wherever
 * both are consulted.
 */
#include "features/contacts/data/contact_names.h"

#include "core/logger/app_logger.h"
#include "features/contacts/data/contact_nicknames_notifier.h"
#include "features/contacts/data/contact_list_stream.h"

ContactNames::ContactNames(std::shared_ptr<ContactListStream> contacts,
                           std::shared_ptr<ContactNicknamesNotifier> nicknames, QObject* parent)
    : QObject(parent)
    , m_contacts(std::move(contacts))
    , m_nicknames(std::move(nicknames))
{
    // Either pointer may be null, so each connection needs its own check; the lookups below repeat
    // these checks before reading a source.
    if (m_contacts)
        connect(m_contacts.get(), &ContactListStream::changed, this, &ContactNames::changed);
    if (m_nicknames)
        connect(m_nicknames.get(), &ContactNicknamesNotifier::changed, this, &ContactNames::changed);
}

ContactNames::~ContactNames() = default;

std::optional<QString> ContactNames::nickname(const QString& username) const
{
    const QString trimmed = username.trimmed();
    if (trimmed.isEmpty() || !m_nicknames)
        return std::nullopt;
    const std::optional<ContactNickname> entry = m_nicknames->forUsername(trimmed);
    // A stored entry can hold an empty nickname, so finding an entry is not enough to give an
    // answer.
    const QString nickname = entry ? entry->nickname.trimmed() : QString();
    return nickname.isEmpty() ? std::nullopt : std::optional<QString>(nickname);
}

std::optional<QString> ContactNames::listedNickname(const QString& username) const
{
    const QString trimmed = username.trimmed();
    if (trimmed.isEmpty() || !m_nicknames)
        return std::nullopt;
    return m_nicknames->listedNickname(trimmed);
}

bool ContactNames::hasNicknames() const
{
    return m_nicknames && !m_nicknames->nicknames().isEmpty();
}

std::optional<QString> ContactNames::contactName(const QString& username) const
{
    const QString wanted = username.trimmed().toLower();
    if (wanted.isEmpty() || !m_contacts || !m_contacts->hasValue())
        return std::nullopt;
    // The first contact with this user name decides: when its effective name is blank the answer
    // is nothing, and later entries are not tried.
    for (const Contact& contact : m_contacts->contacts()) {
        if (contact.contactName.toLower() != wanted)
            continue;
        const QString name = contact.effectiveName().trimmed();
        return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    }
    return std::nullopt;
}

QHash<QString, QString> ContactNames::knownNames() const
{
    QHash<QString, QString> names;
    // Nicknames go in first, and the `contains` check below keeps a contact from replacing them.
    // With the nickname "Bia" for "Maria" and a contact "maria" named "Maria Silva", the result
    // holds "maria" -> "Bia". Nicknames hidden from lists count here too, unlike in `nameOf`.
    if (m_nicknames)
        for (const auto& [user, entry] : m_nicknames->nicknames().entries())
            if (const QString nickname = entry.nickname.trimmed(); !nickname.isEmpty())
                names.insert(user.toLower(), nickname);
    if (m_contacts && m_contacts->hasValue())
        for (const Contact& contact : m_contacts->contacts()) {
            const QString user = contact.contactName.trimmed().toLower();
            const QString name = contact.effectiveName().trimmed();
            if (!user.isEmpty() && !name.isEmpty() && !names.contains(user))
                names.insert(user, name);
        }
    return names;
}

std::optional<QString> ContactNames::nameOf(const QString& username) const
{
    const QString trimmed = username.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Without a nickname store the contact's name decides.
    if (m_nicknames) {
        // An entry without a display override does not end the search: the user then goes by the
        // contact's name.
        if (const std::optional<ContactNickname> entry = m_nicknames->forUsername(trimmed)) {
            if (const std::optional<QString> listed = entry->displayOverride(); listed && !listed->isEmpty())
                return *listed;
        }
    }
    return contactName(trimmed);
}

QString ContactNames::nameOrUsername(const QString& username) const
{
    return nameOf(username).value_or(username);
}
