#pragma once

#include <QFlags>

/// The cache's tables as a set, for the change notifications of watch queries.
enum class CacheTable {
    ConversationsCache = 0x01,
    MessagesCache = 0x02,
    ContactsCache = 0x04,
    PendingOutbox = 0x08,
    SyncState = 0x10,
};
Q_DECLARE_FLAGS(CacheTables, CacheTable)
Q_DECLARE_OPERATORS_FOR_FLAGS(CacheTables)
