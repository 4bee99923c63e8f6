/*
 * Turns the exceptions of a PeerProfileApi into Results, both for reading another user's profile
 * and for saving notes on them. The public methods only forward to static coroutines that receive
 * the shared api pointer by value, so a running request never touches the repository itself.
 */
#include "features/profile/data/peer_profile_repository.h"

#include "features/profile/data/profile_failure.h"

PeerProfileRepository::PeerProfileRepository(std::shared_ptr<PeerProfileApi> api)
    : m_api(std::move(api))
{
}

QCoro::Task<Result<Profile>> PeerProfileRepository::get(QString username)
{
    return runGet(m_api, std::move(username));
}

QCoro::Task<Result<void>> PeerProfileRepository::saveNotes(QString username, QString notes)
{
    return runSaveNotes(m_api, std::move(username), std::move(notes));
}

QCoro::Task<Result<Profile>> PeerProfileRepository::runGet(std::shared_ptr<PeerProfileApi> api, QString username)
{
    try {
        QCoro::Task<Profile> reading = api->get(username);
        const Profile profile = co_await std::move(reading);
        co_return Ok(profile);
    } catch (...) {
        // Whatever the request or the parsing of its reply throws ends here as an Err.
        co_return profileErrFromCurrentException();
    }
}

QCoro::Task<Result<void>> PeerProfileRepository::runSaveNotes(std::shared_ptr<PeerProfileApi> api, QString username,
                                                              QString notes)
{
    try {
        QCoro::Task<> saving = api->saveNotes(username, notes);
        co_await std::move(saving);
        co_return Ok();
    } catch (...) {
        co_return profileErrFromCurrentException();
    }
}
