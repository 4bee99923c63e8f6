#include "services/ws/ws_message_sink_provider.h"

#include "features/chat/data/messages_repository_provider.h"
#include "services/ws/engine_ws_message_sink.h"

const Provider<WsMessageSink> wsMessageSinkProvider(QStringLiteral("wsMessageSinkProvider"),
                                                    [](Ref& ref) -> std::shared_ptr<WsMessageSink> {
                                                        // Built with the router: the repository's own event
                                                        // subscription then stores every message event.
                                                        try {
                                                            ref.read(messagesRepositoryProvider);
                                                        } catch (const std::exception&) {
                                                            // Built at the first request instead.
                                                        }
                                                        return std::make_shared<EngineWsMessageSink>(ref.container());
                                                    });
