#pragma once

#include "data/push/push_deep_link.h"

#include <QVariant>
#include <QVariantMap>

#include <optional>

/// A group id of a push: an integer as it is, a non-empty text read as an integer; below 1,
/// or anything else, nothing.
std::optional<qint64> idDeGrupoDoPush(const QVariant& value);

/// Where a push leads. A call ("callId", else "call_id") makes an incoming-call link;
/// otherwise the group ("conversation_id", else "group") and the chat user ("chat", else
/// "sender", a non-empty text), each taken from the query of "open_url" ("group=<digits>",
/// "chat=<percent-encoded user>") when the data lacks it.
PushDeepLink deepLinkDoPush(const QVariantMap& data);
