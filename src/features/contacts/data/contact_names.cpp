#include "features/contacts/data/contact_names.h"

#include "core/logger/app_logger.h"
#include "features/contacts/data/contact_nicknames_notifier.h"
#include "features/contacts/data/contacts_providers.h"

ContactNames::ContactNames(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_container(container)
{
    try {
        m_contacts = container.read(acceptedContactsProvider);
        m_nicknames = container.read(contactNicknamesProvider);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[contacts] nomes dos contatos indisponíveis"), error);
    }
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
    const QString nickname = entry ? entry->nickname.trimmed() : QString();
    return nickname.isEmpty() ? std::nullopt : std::optional<QString>(nickname);
}

std::optional<QString> ContactNames::listedNickname(const QString& username) const
{
    const QString trimmed = username.trimmed();
    if (trimmed.isEmpty() || !m_nicknames)
        return std::nullopt;
    const std::optional<ContactNickname> entry = m_nicknames->forUsername(trimmed);
    return entry ? entry->displayOverride() : std::nullopt;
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
    try {
        if (const auto listed = m_container.read(nicknameDisplayProvider(trimmed)); listed && *listed
            && !(*listed)->isEmpty())
            return **listed;
    } catch (const std::exception&) {
        // No nickname store here: the contact's name decides.
    }
    return contactName(trimmed);
}

QString ContactNames::nameOrUsername(const QString& username) const
{
    return nameOf(username).value_or(username);
}
