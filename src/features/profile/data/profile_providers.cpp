/*
 * Connects the profile classes to providers and turns one-time Results into AsyncValues that
 * screens can observe. The apis are built over the session's HTTP client, and the repositories are
 * also invalidated by the session's change signal. The profile values start a load on their
 * repository and are returned without waiting for a reply; settleProfileValue fills them when the
 * load ends.
 */
#include "features/profile/data/profile_providers.h"

#include "data/session/session_api_client_provider.h"
#include "features/auth/data/session_watch_provider.h"

namespace {

// Holds the value weakly: a pending load does not keep a discarded value alive, and a result that
// arrives too late is dropped.
QCoro::Task<> settleProfileValue(std::weak_ptr<AsyncValue<Profile>> target, QCoro::Task<Result<Profile>> loading)
{
    const Result<Profile> result = co_await std::move(loading);
    const auto value = target.lock();
    if (!value)
        co_return;
    if (result.isOk())
        value->setValue(result.value());
    else
        value->setError(profileStateError(result.error()), result.cause().exception());
}

} // namespace

QString profileStateError(const QString& message)
{
    return QStringLiteral("Bad state: ") + message;
}

const Provider<ProfileApi> profileApiProvider("profileApiProvider", [](Ref& ref) {
    return std::make_shared<ProfileApi>(ref.watch(sessionApiClientProvider));
});

const Provider<ProfileRepository> profileRepositoryProvider("profileRepositoryProvider", [](Ref& ref) {
    // The new repository starts with an empty copy, which is what stops one user's profile from
    // being shown to the next.
    ref.invalidateOn(ref.watch(sessionWatchProvider).get(), &SessionWatch::changed);
    return std::make_shared<ProfileRepository>(ref.watch(profileApiProvider));
});

const Provider<AsyncValue<Profile>> myProfileProvider("myProfileProvider", [](Ref& ref) {
    auto repository = ref.watch(profileRepositoryProvider);
    auto value = std::make_shared<AsyncValue<Profile>>();
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. When the repository has a kept copy, nothing suspends and the value is settled
    // before it is returned.
    settleProfileValue(value, repository->loadMine());
    return value;
});

const Provider<PeerProfileApi> peerProfileApiProvider("peerProfileApiProvider", [](Ref& ref) {
    return std::make_shared<PeerProfileApi>(ref.watch(sessionApiClientProvider), ref.watch(profileApiProvider));
});

const Provider<PeerProfileRepository> peerProfileRepositoryProvider("peerProfileRepositoryProvider", [](Ref& ref) {
    ref.invalidateOn(ref.watch(sessionWatchProvider).get(), &SessionWatch::changed);
    return std::make_shared<PeerProfileRepository>(ref.watch(peerProfileApiProvider));
});

const ProviderFamily<AsyncValue<Profile>, QString> peerProfileProvider(
    "peerProfileProvider", [](Ref& ref, const QString& username) {
        auto repository = ref.watch(peerProfileRepositoryProvider);
        auto value = std::make_shared<AsyncValue<Profile>>();
        // The load holds the api and not the repository, so it can finish after a change of
        // session has replaced the repository.
        settleProfileValue(value, repository->get(username));
        return value;
    });

const Provider<SharedMediaApi> sharedMediaApiProvider("sharedMediaApiProvider", [](Ref& ref) {
    return std::make_shared<SharedMediaApi>(ref.watch(sessionApiClientProvider));
});
