#pragma once

#include "features/profile/data/profile_api.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

struct HttpResponse;

/// Other users' profiles, and the signed-in user's private notes on them.
///
/// Saving notes: 403 fails as UnauthorizedException (the session stays: only 401 ends it)
/// with the reply's "error" or "Sem permissão para salvar notas deste contato."; any other
/// status of 400 or more fails with the "error" or "Falha ao salvar notas."; a reply with an
/// "error" text fails with it; only "success" equal to true succeeds, anything else fails
/// with "Resposta inesperada ao salvar notas.". A failure of the HTTP client itself is
/// logged and fails with the body's "error" (by status, as above) or, without one, as a
/// NetworkException "Falha de conexão.".
class PeerProfileApi {
public:
    PeerProfileApi(std::shared_ptr<ApiClient> client, std::shared_ptr<ProfileApi> profileApi);
    virtual ~PeerProfileApi();

    virtual QCoro::Task<Profile> get(QString username);
    virtual QCoro::Task<> saveNotes(QString username, QString notes);

    /// The outcome of a notes reply below 500: throws its failure, returns on success.
    static void judgeNotesReply(int status, const QJsonValue& body);

private:
    std::shared_ptr<ApiClient> m_client;
    std::shared_ptr<ProfileApi> m_profileApi;
};
