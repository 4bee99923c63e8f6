/*
 * Supplies a sync that fails with an AppException.
 */
#include "data/sync/sync_now.h"

#include "core/errors/app_exception.h"

namespace {

QCoro::Task<> syncNowUnavailable(int)
{
    throw AppException(QStringLiteral("sincronização indisponível"));
    // Never reached, but it makes this a coroutine, so the exception surfaces at the await.
    co_return;
}

} // namespace

const Provider<SyncNow> syncNowProvider("syncNowProvider", [](Ref&) {
    return std::make_shared<SyncNow>(SyncNow{&syncNowUnavailable});
});
