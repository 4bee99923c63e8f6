/*
 * Ignores both addresses and finishes without suspending; mirror() is virtual, so a subclass can
 * replace it with a real hand-over.
 */
#include "data/notifications/call_ringtone_store.h"

QCoro::Task<> CallRingtoneStore::mirror(std::optional<QString> callUri, std::optional<QString> videoUri)
{
    Q_UNUSED(callUri);
    Q_UNUSED(videoUri);
    co_return;
}

const Provider<CallRingtoneStore> callRingtoneStoreProvider("callRingtoneStoreProvider",
                                                            [](Ref&) { return std::make_shared<CallRingtoneStore>(); });
