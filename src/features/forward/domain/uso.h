#pragma once

#include "data/local/conversation_send_count.h"

/// The user's sends in one conversation (count and time of the last), as the cache
/// reports them: the input of the local ranking of frequent recipients.
using Uso = ConversationSendCount;
