#pragma once

#include "core/result/result.h"
#include "features/broadcast/domain/broadcast_list.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class BroadcastApi;

/// The broadcast API as Results. An AppException (every refusal and unexpected reply)
/// becomes an Err with its message; any other failure (no connection, a status of 500 or
/// more, a malformed number) an Err with the operation's fixed text ("Falha ao listar
/// transmissões.", "Falha ao ler lista.", "Falha ao criar lista.", "Falha ao enviar
/// transmissão."), logged as "broadcast.<operation> failed". Nothing is retried or kept.
class BroadcastRepository {
public:
    explicit BroadcastRepository(std::shared_ptr<BroadcastApi> api);

    QCoro::Task<Result<QList<BroadcastList>>> list();
    QCoro::Task<Result<BroadcastList>> get(qint64 listId);
    QCoro::Task<Result<qint64>> create(QString title, QStringList members);
    QCoro::Task<Result<qint64>> send(QString clientNonce, qint64 listId, QString message);

private:
    std::shared_ptr<BroadcastApi> m_api;
};
