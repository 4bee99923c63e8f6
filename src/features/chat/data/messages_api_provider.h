#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/chat/data/messages_api.h"

#include <QJsonObject>

/// The one MessagesApi, over the session's HTTP client; rebuilt with each session.
extern const Provider<MessagesApi> messagesApiProvider;

/// The information sheet of one message (MessagesApi::messageInfo), loaded when the first
/// view leases it. The last lease's end disposes it, so the next opening asks the server again.
extern const LeasedProviderFamily<AsyncValue<QJsonObject>, qint64> messageInfoProvider;
