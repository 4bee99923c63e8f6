#include "features/calls/data/calls_providers.h"

#include "core/async/detached.h"
#include "data/http/api_client_provider.h"
#include "features/auth/data/session_watch_provider.h"

namespace {

using HistoryValue = AsyncValue<QList<CallHistoryEntry>>;

QCoro::Task<> fetchHistory(std::weak_ptr<HistoryValue> target, std::shared_ptr<CallsRepository> repository, QString contact)
{
    QCoro::Task<Result<QList<CallHistoryEntry>>> pending =
        repository->fetchHistory(contact.isEmpty() ? std::nullopt : std::optional<QString>(contact));
    const Result<QList<CallHistoryEntry>> history = co_await std::move(pending);
    const auto value = target.lock();
    if (!value)
        co_return;
    if (history.isOk())
        value->setValue(history.value());
    else
        value->setError(history.error(), history.cause().exception());
}

} // namespace

const Provider<CallsApi> callsApiProvider("callsApiProvider", [](Ref& ref) {
    return std::make_shared<CallsApi>(ref.watch(apiClientProvider));
});

const Provider<CallsRepository> callsRepositoryProvider("callsRepositoryProvider", [](Ref& ref) {
    return std::make_shared<CallsRepository>(ref.watch(callsApiProvider));
});

const LeasedProviderFamily<HistoryValue, QString> callHistoryProvider("callHistoryProvider", [](Ref& ref, const QString& contact) {
    auto repository = ref.watch(callsRepositoryProvider);
    ref.invalidateOn(ref.watch(sessionWatchProvider).get(), &SessionWatch::changed);
    auto value = std::make_shared<HistoryValue>();
    detached(fetchHistory(value, std::move(repository), contact), QStringLiteral("[call] history fetch"));
    return value;
});

const Provider<CallSignaling> callSignalingProvider("callSignalingProvider", [](Ref& ref) {
    return std::make_shared<CallSignaling>(ref.watch(apiClientProvider));
});

const Provider<IceConfigApi> iceConfigApiProvider("iceConfigApiProvider", [](Ref& ref) {
    return std::make_shared<IceConfigApi>(ref.watch(apiClientProvider));
});
