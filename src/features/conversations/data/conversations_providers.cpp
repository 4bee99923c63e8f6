#include "features/conversations/data/conversations_providers.h"

#include "features/auth/data/auth_providers.h"
#include "features/auth/data/session_controller.h"

#include "data/http/api_client_provider.h"
#include "data/local/app_database_provider.h"

#include <QStringList>

const Provider<ConversationsApi> conversationsApiProvider("conversationsApiProvider", [](Ref& ref) {
    return std::make_shared<ConversationsApi>(ref.watch(apiClientProvider));
});

const Provider<ConversationsSession> conversationsSessionProvider("conversationsSessionProvider", [](Ref& ref) {
    // Follows the session controller: every state change reaches the sidebar data.
    auto controller = ref.read(sessionControllerProvider);
    // The user name is the data name: empty from the moment a sign-out begins.
    auto session = std::make_shared<ConversationsSession>(controller->state().toString(),
                                                          controller->dataUsername());
    const auto follow = [s = session.get(), c = controller.get()] { s->setState(c->state().toString(), c->dataUsername()); };
    QObject::connect(controller.get(), &SessionController::stateChanged, session.get(), follow);
    QObject::connect(controller.get(), &SessionController::dataUsernameChanged, session.get(), follow);
    return session;
});

const Provider<ConversationsRepository> conversationsRepositoryProvider("conversationsRepositoryProvider", [](Ref& ref) {
    auto api = ref.watch(conversationsApiProvider);
    auto db = ref.watch(appDatabaseProvider);
    auto session = ref.watch(conversationsSessionProvider);
    ref.invalidateWhenChanged(session.get(), &ConversationsSession::changed, [s = session.get()] {
        return QStringList{s->stateKey(), s->username()};
    });
    auto repository = std::make_shared<ConversationsRepository>(std::move(api), session->username(), std::move(db));
    ref.onDispose([r = repository.get()] { r->dispose(); });
    return repository;
});

const Provider<ConversationsStream> conversationsStreamProvider("conversationsStreamProvider", [](Ref& ref) {
    return std::make_shared<ConversationsStream>(ref.watch(conversationsRepositoryProvider));
});

const Provider<ActiveCustomListIdStream> activeCustomListIdProvider("activeCustomListIdProvider", [](Ref& ref) {
    return std::make_shared<ActiveCustomListIdStream>(ref.watch(conversationsRepositoryProvider));
});

const Provider<CustomListsStream> customListsStreamProvider("customListsStreamProvider", [](Ref& ref) {
    return std::make_shared<CustomListsStream>(ref.watch(conversationsRepositoryProvider));
});

const Provider<UnreadMentionConversationIds> unreadMentionConversationIdsProvider(
    "unreadMentionConversationIdsProvider", [](Ref& ref) {
        auto session = ref.watch(conversationsSessionProvider);
        ref.invalidateWhenChanged(session.get(), &ConversationsSession::changed,
                                  [s = session.get()] { return s->username(); });
        return std::make_shared<UnreadMentionConversationIds>(ref.watch(appDatabaseProvider), session->username());
    });
