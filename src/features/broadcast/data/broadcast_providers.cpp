/*
 * Wires the broadcast API, its repository and the two cached reads together. A read provider
 * returns its AsyncValue at once, and a coroutine left running fills it when the repository
 * answers. Both reads are tied to the session watch, whose changed signal invalidates them.
 */
#include "features/broadcast/data/broadcast_providers.h"

#include "data/session/session_api_client_provider.h"
#include "features/auth/data/session_watch_provider.h"

namespace {

// Holds the target weakly while the request runs, so a value dropped in the meantime, for example
// after a session change, can be freed and its late answer is discarded.
template <typename T>
QCoro::Task<> fillBroadcastValue(std::weak_ptr<AsyncValue<T>> target, QCoro::Task<Result<T>> pending)
{
    const Result<T> answer = co_await std::move(pending);
    const auto value = target.lock();
    if (!value)
        co_return;
    if (answer.isOk())
        value->setValue(answer.value());
    else
        value->setError(answer.error(), answer.cause().exception());
}

} // namespace

const Provider<BroadcastApi> broadcastApiProvider("broadcastApiProvider", [](Ref& ref) {
    return std::make_shared<BroadcastApi>(ref.watch(sessionApiClientProvider));
});

const Provider<BroadcastRepository> broadcastRepositoryProvider("broadcastRepositoryProvider", [](Ref& ref) {
    return std::make_shared<BroadcastRepository>(ref.watch(broadcastApiProvider));
});

const Provider<AsyncValue<QList<BroadcastList>>> broadcastListsProvider("broadcastListsProvider", [](Ref& ref) {
    auto repository = ref.watch(broadcastRepositoryProvider);
    ref.invalidateOn(ref.watch(sessionWatchProvider).get(), &SessionWatch::changed);
    auto value = std::make_shared<AsyncValue<QList<BroadcastList>>>();
    // The returned task is dropped on purpose: a QCoro task starts when called and runs on without
    // its handle. Failures arrive as an Err in the Result and end up in the value's error state.
    fillBroadcastValue<QList<BroadcastList>>(value, repository->list());
    return value;
});

// Each list id has a value of its own, so reading list 5 neither fills nor replaces that of list
// 7.
const ProviderFamily<AsyncValue<BroadcastList>, qint64> broadcastListDetailProvider(
    "broadcastListDetailProvider", [](Ref& ref, const qint64& listId) {
        auto repository = ref.watch(broadcastRepositoryProvider);
        ref.invalidateOn(ref.watch(sessionWatchProvider).get(), &SessionWatch::changed);
        auto value = std::make_shared<AsyncValue<BroadcastList>>();
        fillBroadcastValue<BroadcastList>(value, repository->get(listId));
        return value;
    });
