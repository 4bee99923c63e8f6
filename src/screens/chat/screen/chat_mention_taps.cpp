/*
 * Sorts a tapped mention by whom it names, ignoring case. The user's own name ends the tap, a name
 * not found among the loaded contacts goes out as inviteAsked, and a contact leads to
 * navigateRequested once the reply target is set. Inviting is a separate call that finishes in a
 * coroutine and reports by signal. Both entry points trim the name and do nothing without a
 * container, so attach comes first.
 */
#include "screens/chat/screen/chat_mention_taps.h"

#include "core/async/detached.h"
#include "core/conversation/dm_conversation_id.h"
#include "core/logger/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/text/sanitize.h"
#include "features/contacts/data/contacts_providers.h"
#include "screens/chat/controller/chat_controller.h"
#include "screens/chat/controller/chat_controller_provider.h"
#include "screens/chat/timeline_model.h"
#include "services/session/session_providers.h"

#include <QUrl>

ChatMentionTaps::ChatMentionTaps(const TimelineModel& timeline, QObject* parent)
    : QObject(parent)
    , m_timeline(timeline)
{
}

void ChatMentionTaps::attach(ProviderContainer* container, const QString& me)
{
    m_container = container;
    m_me = me;
}

bool ChatMentionTaps::isAcceptedContact(const QString& username) const
{
    if (!m_container)
        return false;
    // A throw ends in false, just like an unloaded list, so the tap falls back to offering the
    // invitation.
    try {
        const std::shared_ptr<ContactListStream> contacts = m_container->read(acceptedContactsProvider);
        if (!contacts->hasValue())
            return false; // not loaded: nobody counts as a contact yet
        for (const Contact& contact : contacts->contacts())
            if (contact.contactName.trimmed().compare(username, Qt::CaseInsensitive) == 0)
                return true;
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[chat] contatos indisponíveis"), error);
    }
    return false;
}

void ChatMentionTaps::tapMention(const QString& username, const QString& messageKey)
{
    const QString name = username.trimmed();
    if (name.isEmpty() || !m_container)
        return;
    if (!m_me.isEmpty() && m_me.compare(name, Qt::CaseInsensitive) == 0)
        return;
    if (!isAcceptedContact(name)) {
        emit inviteAsked(name);
        return;
    }
    // The direct conversation opens with the tapped message in its reply bar.
    const qint64 dm = dmConversationId(name);
    // A key the timeline cannot resolve, or a controller that fails, costs only the reply target;
    // the navigation below still happens.
    if (const std::optional<Message> message = m_timeline.messageForKey(messageKey)) {
        try {
            m_container->read(chatControllerProvider(dm))->setReplyTo(*message);
        } catch (const std::exception& error) {
            appLog().w(QStringLiteral("[chat] conversa direta indisponível"), error);
        }
    }
    // The number fills %1 first and the encoded name goes in last, so an escape such as the %20
    // from "ana b" is not taken for a place marker.
    emit navigateRequested(QStringLiteral("/chat/%1?peer=%2").arg(dm).arg(QString::fromUtf8(QUrl::toPercentEncoding(name))),
                           QVariant(), false);
}

void ChatMentionTaps::inviteContact(const QString& username)
{
    const QString name = username.trimmed();
    if (name.isEmpty() || !m_container)
        return;
    detached(runInvite(name), QStringLiteral("[chat] convite"));
}

// The name is taken by value because the coroutine must still hold it after the caller's own
// string is gone.
QCoro::Task<> ChatMentionTaps::runInvite(QString username)
{
    QPointer<ChatMentionTaps> self(this);
    const std::shared_ptr<ContactsRepository> contacts = m_container->read(contactsRepositoryProvider);
    auto adding = contacts->add(username);
    const Result<void> result = co_await adding;
    // This object may be destroyed during the wait, so none of its members or signals are used
    // before this check.
    if (!self)
        co_return;
    if (result.isOk())
        emit self->inviteSent(username);
    else
        emit self->snackBar(sanitizeForText(result.error()));
}
