#include "services/ws/ws_message_sink_provider.h"

#include "services/session/session_providers.h"
#include "services/sync/offline_sync_providers.h"
#include "services/ws/engine_ws_message_sink.h"

// Built with the router: the engine's own event subscription then stores every message
// event. A new session scope builds a new sink over its engine.
const Provider<WsMessageSink> wsMessageSinkProvider(QStringLiteral("wsMessageSinkProvider"),
                                                    [](Ref& ref) -> std::shared_ptr<WsMessageSink> {
                                                        ProviderContainer* container = &ref.container();
                                                        return std::make_shared<EngineWsMessageSink>(
                                                            ref.watch(messagesRepositoryProvider),
                                                            [container] { return container->read(offlineSyncServiceProvider); });
                                                    });
