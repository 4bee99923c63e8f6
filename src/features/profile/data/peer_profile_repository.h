/*
 * Declares a repository that answers Results where its api throws, with a static coroutine behind
 * each public call.
 */
#pragma once

#include "core/result/result.h"
#include "features/profile/data/peer_profile_api.h"

#include <QCoro/QCoroTask>

#include <memory>

/// Other users' profiles and the notes on them, as Results (built like ProfileRepository's).
class PeerProfileRepository {
public:
    explicit PeerProfileRepository(std::shared_ptr<PeerProfileApi> api);

    QCoro::Task<Result<Profile>> get(QString username);
    QCoro::Task<Result<void>> saveNotes(QString username, QString notes);

private:
    // Static and given the pointer by value: the coroutine's frame keeps the api alive even when
    // the repository is destroyed before the reply.
    static QCoro::Task<Result<Profile>> runGet(std::shared_ptr<PeerProfileApi> api, QString username);
    static QCoro::Task<Result<void>> runSaveNotes(std::shared_ptr<PeerProfileApi> api, QString username, QString notes);

    std::shared_ptr<PeerProfileApi> m_api;
};
