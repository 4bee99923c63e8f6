/*
 * Answers Results for the signed-in user's profile and keeps the latest known copy. The public
 * methods forward to static coroutines that share the api and one cache cell by pointer, so a
 * request in flight can finish after the repository is gone. A load fills the cell, updates and
 * uploads change it, and later loads answer from it.
 */
#include "features/profile/data/profile_repository.h"

#include "features/profile/data/profile_failure.h"

// The cell's pointer is set once here and is not null; the empty optional inside it means that no
// profile has been read yet.
ProfileRepository::ProfileRepository(std::shared_ptr<ProfileApi> api)
    : m_api(std::move(api))
    , m_cache(std::make_shared<std::optional<Profile>>())
{
}

QCoro::Task<Result<Profile>> ProfileRepository::loadMine()
{
    return runLoadMine(m_api, m_cache);
}

QCoro::Task<Result<Profile>> ProfileRepository::updateProfile(QString displayName, QString about)
{
    return runUpdate(m_api, m_cache, std::move(displayName), std::move(about));
}

QCoro::Task<Result<QString>> ProfileRepository::uploadAvatar(QString filePath, SendProgress progress)
{
    return runUpload(m_api, m_cache, true, std::move(filePath), std::move(progress));
}

QCoro::Task<Result<QString>> ProfileRepository::uploadCover(QString filePath, SendProgress progress)
{
    return runUpload(m_api, m_cache, false, std::move(filePath), std::move(progress));
}

QCoro::Task<Result<Profile>> ProfileRepository::runLoadMine(std::shared_ptr<ProfileApi> api, Cache cache)
{
    if (*cache) {
        const Profile kept = **cache;
        co_return Ok(kept);
    }
    // A failure leaves the cell as it was, so the next load asks the server again.
    try {
        QCoro::Task<Profile> reading = api->getMine();
        const Profile mine = co_await std::move(reading);
        *cache = mine;
        co_return Ok(mine);
    } catch (...) {
        co_return profileErrFromCurrentException();
    }
}

QCoro::Task<Result<Profile>> ProfileRepository::runUpdate(std::shared_ptr<ProfileApi> api, Cache cache,
                                                          QString displayName, QString about)
{
    try {
        QCoro::Task<> saving = api->updateProfile(displayName, about);
        co_await std::move(saving);
        // Done before the second request, so a failed read still leaves the saved values in the
        // copy. An empty cell stays empty, since two texts do not make a whole profile.
        if (*cache)
            *cache = (*cache)->copyWith(displayName, about);
        QCoro::Task<Profile> reading = api->getMine();
        const Profile fresh = co_await std::move(reading);
        *cache = fresh;
        co_return Ok(fresh);
    } catch (...) {
        co_return profileErrFromCurrentException();
    }
}

QCoro::Task<Result<QString>> ProfileRepository::runUpload(std::shared_ptr<ProfileApi> api, Cache cache, bool avatar,
                                                          QString filePath, SendProgress progress)
{
    try {
        // One branch of the conditional runs, so `progress` is moved once although both name it.
        QCoro::Task<QString> uploading = avatar ? api->uploadAvatar(filePath, std::move(progress))
                                                : api->uploadCover(filePath, std::move(progress));
        const QString url = co_await std::move(uploading);
        // The avatar address is copyWith's third argument and the cover address its fourth. With
        // an empty cell there is nothing to change, and the next load reads the new address from
        // the server.
        if (*cache)
            *cache = avatar ? (*cache)->copyWith(std::nullopt, std::nullopt, url)
                            : (*cache)->copyWith(std::nullopt, std::nullopt, std::nullopt, url);
        co_return Ok(url);
    } catch (...) {
        co_return profileErrFromCurrentException();
    }
}
