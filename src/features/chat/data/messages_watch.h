#pragma once

#include "data/local/cache_query_watch.h"
#include "features/chat/domain/message.h"

#include <QList>

/// The live list of one conversation's messages, oldest first (ties by id).
using MessagesWatch = CacheQueryWatch<QList<Message>>;
