#pragma once

#include "core/errors/http_error.h"
#include "features/broadcast/domain/broadcast_list.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ApiClient;

/// The broadcast endpoints of the server: "/api/broadcast_lists.php" (list, read, create)
/// and "/api/broadcast_send.php".
///
/// Every reply goes through `expectMap` with the operation's words ("listar transmissões",
/// "ler transmissão", "criar lista", "enviar transmissão"): a body that is not a JSON
/// object fails with ServerException "Resposta inesperada ao <words>.", an "error" text
/// (even an empty one) with "Falha ao <words>: <error>". The reads judge a reply by its body
/// alone; `create` and `send` also fail on a status outside 200..299 ("Falha ao <words>."
/// when the body carries no error text), and `create` on a reply without a positive "id",
/// so that a refused write is never taken for a done one. A failed exchange (no connection, a
/// time-out, a status of 500 or more) reaches the caller as HttpError.
class BroadcastApi {
public:
    explicit BroadcastApi(std::shared_ptr<ApiClient> client);

    QCoro::Task<QList<BroadcastList>> list();
    QCoro::Task<BroadcastList> get(qint64 listId);
    /// Gives the new list's id.
    QCoro::Task<qint64> create(QString title, QStringList members);
    /// Gives the server's id of the send. The body's keys go in the order "list_id",
    /// "message", "client_nonce".
    QCoro::Task<qint64> send(QString clientNonce, qint64 listId, QString message);

    static QJsonObject expectMap(const HttpResponse& reply, const QString& words);
    /// The reply check of the writes: `expectMap`, then a 2xx status; gives "id" (0 when
    /// absent), which must be positive when `needsId`.
    static qint64 expectWritten(const HttpResponse& reply, const QString& words, bool needsId);

private:
    std::shared_ptr<ApiClient> m_client;
};
