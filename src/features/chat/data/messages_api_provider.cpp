/*
 * Builds the message API over the session client it watches, and gives each message id an
 * asynchronous value around one messageInfo request, started when that id's provider is built.
 */
#include "features/chat/data/messages_api_provider.h"

#include "data/session/session_api_client_provider.h"

const Provider<MessagesApi> messagesApiProvider("messagesApiProvider", [](Ref& ref) {
    return std::make_shared<MessagesApi>(ref.watch(sessionApiClientProvider));
});

const LeasedProviderFamily<AsyncValue<QJsonObject>, qint64> messageInfoProvider(
    "messageInfoProvider", [](Ref& ref, const qint64& id) {
        const std::shared_ptr<MessagesApi> api = ref.watch(messagesApiProvider);
        return std::make_shared<AsyncValue<QJsonObject>>(api->messageInfo(id));
    });
