/*
 * Binds the messages-engine interface to a DetachedWsMessageSink, built without reading any other
 * provider.
 */
#include "data/ws/ws_message_sink_provider.h"

#include "data/ws/detached_ws_message_sink.h"

const Provider<WsMessageSink> wsMessageSinkProvider(
    QStringLiteral("wsMessageSinkProvider"),
    [](Ref&) -> std::shared_ptr<WsMessageSink> { return std::make_shared<DetachedWsMessageSink>(); });
