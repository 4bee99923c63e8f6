#pragma once

#include "core/providers/provider_container.h"
#include "services/ws/ws_message_sink.h"

/// The messages engine of the open session scope as the event router reaches it.
extern const Provider<WsMessageSink> wsMessageSinkProvider;
