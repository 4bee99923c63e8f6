/*
 * Creates the WsMessageSink that the route context offers to the event families, backed by
 * EngineWsMessageSink.
 */
#include "services/ws/ws_message_sink_provider.h"

#include "services/session/open_session_provider.h"
#include "services/sync/offline_sync_providers.h"
#include "services/ws/engine_ws_message_sink.h"

// One sink for the application: it reaches the engine of the session scope open at each
// request.
const Provider<WsMessageSink> wsMessageSinkProvider(QStringLiteral("wsMessageSinkProvider"),
                                                    [](Ref& ref) -> std::shared_ptr<WsMessageSink> {
                                                        ProviderContainer* container = &ref.container();
                                                        // The open session is read once, when the sink is
                                                        // built, while the lambda reads the offline sync
                                                        // service from the container each time it is called.
                                                        // It holds the container by plain pointer, so the
                                                        // container must outlive the sink.
                                                        return std::make_shared<EngineWsMessageSink>(
                                                            ref.read(openSessionProvider),
                                                            [container] { return container->read(offlineSyncServiceProvider); });
                                                    });
