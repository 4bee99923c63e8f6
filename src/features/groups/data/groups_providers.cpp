#include "features/groups/data/groups_providers.h"

#include "core/time/clock_provider.h"
#include "data/http/api_client_provider.h"
#include "data/local/app_database_provider.h"
#include "data/session/session_generation_provider.h"
#include "features/auth/data/session_watch_provider.h"

namespace {

QCoro::Task<> fetchGroup(std::weak_ptr<AsyncValue<Group>> target, std::shared_ptr<GroupsRepository> repository,
                         qint64 conversationId)
{
    QCoro::Task<Result<Group>> pending = repository->get(conversationId);
    const Result<Group> group = co_await std::move(pending);
    const auto value = target.lock();
    if (!value)
        co_return;
    if (group.isOk())
        value->setValue(group.value());
    else
        value->setError(group.error(), group.cause().exception());
}

} // namespace

const Provider<GroupsApi> groupsApiProvider("groupsApiProvider", [](Ref& ref) {
    return std::make_shared<GroupsApi>(ref.watch(apiClientProvider));
});

const Provider<GroupsRepository> groupsRepositoryProvider("groupsRepositoryProvider", [](Ref& ref) {
    return std::make_shared<GroupsRepository>(ref.watch(groupsApiProvider), ref.watch(appDatabaseProvider),
                                              ref.watch(clockProvider), ref.read(sessionGenerationProvider));
});

const LeasedProviderFamily<AsyncValue<Group>, qint64> groupProvider("groupProvider", [](Ref& ref, const qint64& conversationId) {
    auto repository = ref.watch(groupsRepositoryProvider);
    ref.invalidateOn(ref.watch(sessionWatchProvider).get(), &SessionWatch::changed);
    auto value = std::make_shared<AsyncValue<Group>>();
    fetchGroup(value, std::move(repository), conversationId);
    return value;
});
