/*
 * Connects the session scope's repositories and services to the providers that screens read.
 * Repositories, the call engine and the group draft are taken from the scope, while streams and
 * fetched values are built here on top of them. A fetched value is returned at once and filled
 * later by a coroutine, which holds it weakly and drops its answer if the value is gone. Most
 * fetched values are also tied to SessionWatch::changed, so an answer for one session is not kept
 * for the next.
 */
#include "services/session/session_providers.h"

#include "core/async/detached.h"
#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"
#include "core/result/error_cause.h"
#include "core/text/ecma_text.h"
#include "data/session/session_api_client_provider.h"
#include "features/auth/data/session_watch_provider.h"
#include "features/contacts/data/contact_from_sent_request_row.h"
#include "features/contacts/data/contact_names.h"
#include "features/contacts/data/contacts_providers.h"
#include "services/session/session_scope_provider.h"

namespace {

using ContactsValue = AsyncValue<QList<Contact>>;
using HistoryValue = AsyncValue<QList<CallHistoryEntry>>;
using GroupValue = AsyncValue<Group>;

// Rethrows the stored exception, the way to learn its type: an AppException gives its own message,
// and anything else falls through to the general description. The pointer must not be null, which
// the caller checks first.
QString contactsFailureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.message();
    } catch (...) {
    }
    return ErrorCause::describeException(error);
}

// Collects the whole list before publishing it. If the request or one row fails, the rows
// converted so far are dropped and the value gets the error alone.
QCoro::Task<> fetchSentContacts(std::weak_ptr<ContactsValue> target, std::shared_ptr<ContactsApi> api,
                                std::shared_ptr<ContactsRepository> repository)
{
    QList<Contact> sent;
    std::exception_ptr error;
    try {
        QCoro::Task<QList<QJsonObject>> pending = api->pendingSent();
        const QList<QJsonObject> rows = co_await std::move(pending);
        // Adapts the argument order: the row converter passes value and then username, the
        // repository expects the reverse. The lambda holds the repository, so it stays valid for
        // as long as the function is kept.
        const AvatarFunction avatar = [repository](const QJsonValue& value, const QString& username) {
            return repository->_avatarUrl(username, value);
        };
        for (const QJsonObject& row : rows)
            sent.append(contactFromSentRequestRow(row, avatar));
    } catch (...) {
        error = std::current_exception();
    }
    // The value is locked only after the wait. Holding it strongly during the request would keep a
    // value alive that nobody uses any more.
    const auto value = target.lock();
    if (!value)
        co_return;
    if (error)
        value->setError(contactsFailureText(error), error);
    else
        value->setValue(std::move(sent));
}

// Expects text that is already trimmed and not empty; contactsSearchResultProvider answers the
// empty case from the accepted contacts.
QCoro::Task<> runContactsSearch(std::weak_ptr<ContactsValue> target, std::shared_ptr<ContactsRepository> repository,
                                QString text)
{
    QCoro::Task<Result<QList<Contact>>> pending = repository->search(text);
    const Result<QList<Contact>> found = co_await std::move(pending);
    const auto value = target.lock();
    if (!value)
        co_return;
    // A failure hands over both the text to show and the underlying exception.
    if (found.isOk())
        value->setValue(found.value());
    else
        value->setError(found.error(), found.cause().exception());
}

QCoro::Task<> fetchCallHistory(std::weak_ptr<HistoryValue> target, std::shared_ptr<CallsRepository> repository,
                               QString contact)
{
    // An empty contact becomes no filter at all, instead of a search for a contact with an empty
    // name.
    QCoro::Task<Result<QList<CallHistoryEntry>>> pending =
        repository->fetchHistory(contact.isEmpty() ? std::nullopt : std::optional<QString>(contact));
    const Result<QList<CallHistoryEntry>> history = co_await std::move(pending);
    const auto value = target.lock();
    if (!value)
        co_return;
    if (history.isOk())
        value->setValue(history.value());
    else
        value->setError(history.error(), history.cause().exception());
}

// Loads one group by its conversation id and passes on either the group or the error with its
// cause.
QCoro::Task<> fetchGroup(std::weak_ptr<GroupValue> target, std::shared_ptr<GroupsRepository> repository,
                         qint64 conversationId)
{
    QCoro::Task<Result<Group>> pending = repository->get(conversationId);
    const Result<Group> group = co_await std::move(pending);
    const auto value = target.lock();
    if (!value)
        co_return;
    if (group.isOk())
        value->setValue(group.value());
    else
        value->setError(group.error(), group.cause().exception());
}

} // namespace

// --- Messages ----------------------------------------------------------------------------

const Provider<MessagesRepository> messagesRepositoryProvider("messagesRepositoryProvider", [](Ref& ref) {
    // Hands out the scope's own repository, not a new one, so the providers built on it work on
    // the same object.
    return ref.watch(sessionScopeProvider)->messages();
});

const ProviderFamily<MessagesWatch, qint64> messagesStreamProvider(
    "messagesStreamProvider", [](Ref& ref, const qint64& conversationId) {
        // The shared_ptr takes part in owning the watch, so it lives for as long as someone holds
        // this provider's value.
        return std::shared_ptr<MessagesWatch>(ref.watch(messagesRepositoryProvider)->watch(conversationId));
    });

const Provider<ShareSendService> shareSendServiceProvider("shareSendServiceProvider", [](Ref& ref) {
    // Made here and not taken from the scope; it joins the scope's messages with the session's API
    // client.
    return std::make_shared<ShareSendService>(ref.watch(messagesRepositoryProvider), ref.watch(sessionApiClientProvider));
});

// --- Sidebar -----------------------------------------------------------------------------

const Provider<ConversationsRepository> conversationsRepositoryProvider("conversationsRepositoryProvider", [](Ref& ref) {
    return ref.watch(sessionScopeProvider)->sidebar();
});

const Provider<ConversationsStream> conversationsStreamProvider("conversationsStreamProvider", [](Ref& ref) {
    // This stream and the two below are separate objects over the same sidebar repository.
    return std::make_shared<ConversationsStream>(ref.watch(conversationsRepositoryProvider));
});

const Provider<ActiveCustomListIdStream> activeCustomListIdProvider("activeCustomListIdProvider", [](Ref& ref) {
    return std::make_shared<ActiveCustomListIdStream>(ref.watch(conversationsRepositoryProvider));
});

const Provider<CustomListsStream> customListsStreamProvider("customListsStreamProvider", [](Ref& ref) {
    return std::make_shared<CustomListsStream>(ref.watch(conversationsRepositoryProvider));
});

const Provider<UnreadMentionConversationIds> unreadMentionConversationIdsProvider(
    "unreadMentionConversationIdsProvider", [](Ref& ref) { return ref.watch(sessionScopeProvider)->unreadMentions(); });

// --- Contacts ----------------------------------------------------------------------------

const Provider<ContactsRepository> contactsRepositoryProvider("contactsRepositoryProvider", [](Ref& ref) {
    return ref.watch(sessionScopeProvider)->contacts();
});

const Provider<ContactListStream> acceptedContactsProvider("acceptedContactsProvider", [](Ref& ref) {
    return std::shared_ptr<ContactListStream>(ref.watch(contactsRepositoryProvider)->watchAccepted());
});

const Provider<ContactListStream> pendingIncomingContactsProvider("pendingIncomingContactsProvider", [](Ref& ref) {
    return std::shared_ptr<ContactListStream>(ref.watch(contactsRepositoryProvider)->watchPendingIncoming());
});

const Provider<ContactsValue> pendingSentContactsProvider("pendingSentContactsProvider", [](Ref& ref) {
    auto api = ref.watch(contactsApiProvider);
    auto repository = ref.watch(contactsRepositoryProvider);
    // A session change makes this value out of date, so that the list is fetched again and not
    // carried over.
    ref.invalidateOn(ref.watch(sessionWatchProvider).get(), &SessionWatch::changed);
    auto value = std::make_shared<ContactsValue>();
    // Started without waiting, so the provider returns a value that is still to be filled. Request
    // and row failures are caught inside and end up as the value's error.
    fetchSentContacts(value, std::move(api), std::move(repository));
    return value;
});

// Has two sources: blank text mirrors the accepted contacts live, other text runs one search. Each
// change of the text or the session calls for a new value.
const Provider<ContactsValue> contactsSearchResultProvider("contactsSearchResultProvider", [](Ref& ref) {
    auto query = ref.watch(contactsSearchQueryProvider);
    ref.invalidateOn(query.get(), &ContactsSearchQuery::textChanged);
    ref.invalidateOn(ref.watch(sessionWatchProvider).get(), &SessionWatch::changed);
    auto value = std::make_shared<ContactsValue>();
    // Text such as "  ana " searches for "ana", and spaces alone count as no search.
    const QString text = EcmaText::trim(query->text());
    if (text.isEmpty()) {
        auto accepted = ref.watch(acceptedContactsProvider);
        ContactListStream* stream = accepted.get();
        ContactsValue* target = value.get();
        // The signals below report only later changes, so a list that is already there must be
        // copied now or the value would stay unfilled until the next change.
        if (stream->hasValue())
            target->setValue(stream->contacts());
        // With target as the context object, Qt drops the connection when the value is destroyed,
        // so the raw pointers are not used after that. Capturing the shared_ptr instead would let
        // the connection keep the value alive.
        QObject::connect(stream, &ContactListStream::changed, target, [stream, target] { target->setValue(stream->contacts()); });
        QObject::connect(stream, &ContactListStream::failed, target,
                         [target](const QString& message) { target->setError(message); });
    } else {
        // The search writes only to the value made for this text. If the user goes from "an" to
        // "ana", a late answer for "an" cannot replace the newer result.
        runContactsSearch(value, ref.watch(contactsRepositoryProvider), text);
    }
    return value;
});

// Gives a ContactNames even when the providers cannot be read. The contacts are read first, so a
// failure of the nicknames alone still leaves the contacts in place; whatever was not read is
// passed on as null.
ContactNames* contactNamesFor(ProviderContainer& container, QObject* parent)
{
    std::shared_ptr<ContactListStream> contacts;
    std::shared_ptr<ContactNicknamesNotifier> nicknames;
    try {
        contacts = container.read(acceptedContactsProvider);
        nicknames = container.read(contactNicknamesProvider);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[contacts] nomes dos contatos indisponíveis"), error);
    }
    return new ContactNames(std::move(contacts), std::move(nicknames), parent);
}

// --- Calls -------------------------------------------------------------------------------

const Provider<CallsRepository> callsRepositoryProvider("callsRepositoryProvider", [](Ref& ref) {
    return ref.watch(sessionScopeProvider)->calls();
});

// Keeps one history per contact, where an empty key stands for the history without a contact
// filter.
const LeasedProviderFamily<HistoryValue, QString> callHistoryProvider("callHistoryProvider", [](Ref& ref, const QString& contact) {
    auto repository = ref.watch(callsRepositoryProvider);
    ref.invalidateOn(ref.watch(sessionWatchProvider).get(), &SessionWatch::changed);
    auto value = std::make_shared<HistoryValue>();
    // The coroutine gets a weak reference made from value, while the provider returns the strong
    // one, so a slow request does not prolong the value's life.
    detached(fetchCallHistory(value, std::move(repository), contact), QStringLiteral("[call] history fetch"));
    return value;
});

const Provider<MeshWebrtcCallService> meshCallEngineProvider("meshCallEngineProvider", [](Ref& ref) {
    // The same engine object that the scope holds, so calls seen through this provider and through
    // the scope share their state.
    return ref.watch(sessionScopeProvider)->callEngine();
});

// --- Groups ------------------------------------------------------------------------------

const Provider<GroupsRepository> groupsRepositoryProvider("groupsRepositoryProvider", [](Ref& ref) {
    return ref.watch(sessionScopeProvider)->groups();
});

const LeasedProviderFamily<GroupValue, qint64> groupProvider("groupProvider", [](Ref& ref, const qint64& conversationId) {
    auto repository = ref.watch(groupsRepositoryProvider);
    // Makes the group out of date when the session changes, since it was fetched under the earlier
    // one.
    ref.invalidateOn(ref.watch(sessionWatchProvider).get(), &SessionWatch::changed);
    auto value = std::make_shared<GroupValue>();
    fetchGroup(value, std::move(repository), conversationId);
    return value;
});

const Provider<CreateGroupDraftNotifier> createGroupDraftProvider("createGroupDraftProvider", [](Ref& ref) {
    // The draft belongs to the scope, so a group being created does not pass into another
    // session's scope.
    return ref.watch(sessionScopeProvider)->groupDraft();
});
