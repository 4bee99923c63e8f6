#include "features/contacts/data/contacts_providers.h"

#include "core/errors/app_exception.h"
#include "core/result/error_cause.h"
#include "core/text/ecma_text.h"
#include "data/http/api_client_provider.h"
#include "data/local/app_database_provider.h"
#include "data/storage/secure_storage_service.h"
#include "features/auth/data/session_watch_provider.h"
#include "features/contacts/data/contact_from_sent_request_row.h"

namespace {

using ContactsValue = AsyncValue<QList<Contact>>;

QString failureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.message();
    } catch (...) {
    }
    return ErrorCause::describeException(error);
}

QCoro::Task<> fetchSent(std::weak_ptr<ContactsValue> target, std::shared_ptr<ContactsApi> api,
                        std::shared_ptr<ContactsRepository> repository)
{
    QList<Contact> sent;
    std::exception_ptr error;
    try {
        QCoro::Task<QList<QJsonObject>> pending = api->pendingSent();
        const QList<QJsonObject> rows = co_await std::move(pending);
        const AvatarFunction avatar = [repository](const QJsonValue& value, const QString& username) {
            return repository->_avatarUrl(username, value);
        };
        for (const QJsonObject& row : rows)
            sent.append(contactFromSentRequestRow(row, avatar));
    } catch (...) {
        error = std::current_exception();
    }
    const auto value = target.lock();
    if (!value)
        co_return;
    if (error)
        value->setError(failureText(error), error);
    else
        value->setValue(std::move(sent));
}

QCoro::Task<> runSearch(std::weak_ptr<ContactsValue> target, std::shared_ptr<ContactsRepository> repository, QString text)
{
    QCoro::Task<Result<QList<Contact>>> pending = repository->search(text);
    const Result<QList<Contact>> found = co_await std::move(pending);
    const auto value = target.lock();
    if (!value)
        co_return;
    if (found.isOk())
        value->setValue(found.value());
    else
        value->setError(found.error(), found.cause().exception());
}

} // namespace

const Provider<ContactsApi> contactsApiProvider("contactsApiProvider", [](Ref& ref) {
    return std::make_shared<ContactsApi>(ref.watch(apiClientProvider));
});

const Provider<ContactsRepository> contactsRepositoryProvider("contactsRepositoryProvider", [](Ref& ref) {
    auto repository = std::make_shared<ContactsRepository>(ref.watch(contactsApiProvider), ref.watch(appDatabaseProvider));
    auto session = ref.watch(sessionWatchProvider);
    QObject::connect(session.get(), &SessionWatch::changed, repository.get(), &ContactsRepository::clearSessionData);
    ContactsRepository* raw = repository.get();
    ref.onDispose([raw] { raw->dispose(); });
    return repository;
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
    ref.invalidateOn(ref.watch(sessionWatchProvider).get(), &SessionWatch::changed);
    auto value = std::make_shared<ContactsValue>();
    fetchSent(value, std::move(api), std::move(repository));
    return value;
});

const Provider<ContactsSearchQuery> contactsSearchQueryProvider("contactsSearchQueryProvider",
                                                                [](Ref&) { return std::make_shared<ContactsSearchQuery>(); });

const Provider<ContactsValue> contactsSearchResultProvider("contactsSearchResultProvider", [](Ref& ref) {
    auto query = ref.watch(contactsSearchQueryProvider);
    ref.invalidateOn(query.get(), &ContactsSearchQuery::textChanged);
    ref.invalidateOn(ref.watch(sessionWatchProvider).get(), &SessionWatch::changed);
    auto value = std::make_shared<ContactsValue>();
    const QString text = EcmaText::trim(query->text());
    if (text.isEmpty()) {
        auto accepted = ref.watch(acceptedContactsProvider);
        ContactListStream* stream = accepted.get();
        ContactsValue* target = value.get();
        if (stream->hasValue())
            target->setValue(stream->contacts());
        QObject::connect(stream, &ContactListStream::changed, target, [stream, target] { target->setValue(stream->contacts()); });
        QObject::connect(stream, &ContactListStream::failed, target,
                         [target](const QString& message) { target->setError(message); });
    } else {
        runSearch(value, ref.watch(contactsRepositoryProvider), text);
    }
    return value;
});

const Provider<ContactNicknamesNotifier> contactNicknamesProvider("contactNicknamesProvider", [](Ref& ref) {
    auto notifier = std::make_shared<ContactNicknamesNotifier>(ref.watch(secureStorageServiceProvider));
    notifier->build();
    return notifier;
});

const ProviderFamily<std::optional<QString>, QString> nicknameDisplayProvider(
    "nicknameDisplayProvider", [](Ref& ref, const QString& username) {
        auto notifier = ref.watch(contactNicknamesProvider);
        ref.invalidateOn(notifier.get(), &ContactNicknamesNotifier::changed);
        const std::optional<ContactNickname> entry = notifier->forUsername(username);
        return std::make_shared<std::optional<QString>>(entry ? entry->displayOverride() : std::nullopt);
    });
