#pragma once

#include "core/result/result.h"
#include "features/profile/data/profile_api.h"
#include "features/profile/domain/profile.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

/// The signed-in user's profile, kept in memory once read, and its changes. Every
/// operation answers a Result: an AppException gives its message, anything else its text
/// form. A repository serves one session (its provider builds a new one at every change of
/// session), so its copy never outlives the user it belongs to.
class ProfileRepository {
public:
    explicit ProfileRepository(std::shared_ptr<ProfileApi> api);

    /// The kept copy when there is one (no request); otherwise reads it and keeps it.
    QCoro::Task<Result<Profile>> loadMine();
    /// Saves, updates the kept copy, then reads the profile again and keeps that. When the
    /// read fails after a successful save, the answer is its Err and the copy holds the
    /// saved values.
    QCoro::Task<Result<Profile>> updateProfile(QString displayName, QString about);
    /// Uploads; the kept copy takes the new address. Answers the address.
    QCoro::Task<Result<QString>> uploadAvatar(QString filePath, SendProgress progress);
    QCoro::Task<Result<QString>> uploadCover(QString filePath, SendProgress progress);

    /// The kept copy.
    std::optional<Profile> cached() const { return *m_cache; }

private:
    using Cache = std::shared_ptr<std::optional<Profile>>;
    static QCoro::Task<Result<Profile>> runLoadMine(std::shared_ptr<ProfileApi> api, Cache cache);
    static QCoro::Task<Result<Profile>> runUpdate(std::shared_ptr<ProfileApi> api, Cache cache, QString displayName,
                                                  QString about);
    static QCoro::Task<Result<QString>> runUpload(std::shared_ptr<ProfileApi> api, Cache cache, bool avatar,
                                                  QString filePath, SendProgress progress);

    std::shared_ptr<ProfileApi> m_api;
    Cache m_cache;
};
