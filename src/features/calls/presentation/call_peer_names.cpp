/*
 * Resolves participants' names from two sources, nicknames and accepted contacts, and forwards the
 * change signals of both as one. The container is held by reference and must outlive this object.
 */
#include "features/calls/presentation/call_peer_names.h"

#include "core/logger/app_logger.h"
#include "features/contacts/data/contacts_providers.h"

CallPeerNames::CallPeerNames(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_container(container)
{
    // A failed read leaves its pointer null, and the name lookup then works with what was
    // obtained.
    try {
        m_contacts = container.read(acceptedContactsProvider);
        m_nicknames = container.read(contactNicknamesProvider);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call-ui] nomes dos participantes indisponíveis"), error);
    }
    if (m_contacts)
        connect(m_contacts.get(), &ContactListStream::changed, this, &CallPeerNames::changed);
    if (m_nicknames)
        connect(m_nicknames.get(), &ContactNicknamesNotifier::changed, this, &CallPeerNames::changed);
}

CallPeerNames::~CallPeerNames() = default;

std::optional<QString> CallPeerNames::nameOf(const QString& username) const
{
    const QString trimmed = username.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    try {
        // Each test guards the next dereference; an empty nickname counts as none.
        if (const auto nickname = m_container.read(nicknameDisplayProvider(trimmed)); nickname && *nickname
            && !(*nickname)->isEmpty())
            return **nickname;
    } catch (const std::exception&) {
        // No nickname store here: the contact's name decides.
    }
    if (!m_contacts || !m_contacts->hasValue())
        return std::nullopt;
    // Only the contact search ignores letter case; the nickname is asked for with the case as
    // given.
    const QString wanted = trimmed.toLower();
    for (const Contact& contact : m_contacts->contacts())
        if (contact.contactName.toLower() == wanted)
            return contact.effectiveName();
    return std::nullopt;
}

QString CallPeerNames::nameOrUsername(const QString& username) const
{
    // Falls back to the text as passed in, untrimmed.
    return nameOf(username).value_or(username);
}
