/*
 * Puts a Result in front of each throwing API coroutine. A method starts the API call and passes
 * the running task to resultOfCall, along with the fallback text for the user and the label for
 * the log.
 */
#include "features/broadcast/data/broadcast_repository.h"

#include "core/result/call_result.h"
#include "features/broadcast/data/broadcast_api.h"

BroadcastRepository::BroadcastRepository(std::shared_ptr<BroadcastApi> api)
    : m_api(std::move(api))
{
}

// Each call needs nothing of the repository once it has started.

QCoro::Task<Result<QList<BroadcastList>>> BroadcastRepository::list()
{
    // This is a plain function returning the inner task, so no coroutine frame here refers to the
    // repository. The API object may go as well, since its coroutines take their own client
    // pointer before they first suspend.
    return resultOfCall(m_api->list(), QStringLiteral("Falha ao listar transmissões."), QStringLiteral("broadcast.list failed"));
}

QCoro::Task<Result<BroadcastList>> BroadcastRepository::get(qint64 listId)
{
    return resultOfCall(m_api->get(listId), QStringLiteral("Falha ao ler lista."), QStringLiteral("broadcast.get failed"));
}

QCoro::Task<Result<qint64>> BroadcastRepository::create(QString title, QStringList members)
{
    // The arguments are moved on into the API coroutine's by-value parameters, which keep them
    // valid until the reply has come.
    return resultOfCall(m_api->create(std::move(title), std::move(members)), QStringLiteral("Falha ao criar lista."),
                        QStringLiteral("broadcast.create failed"));
}

QCoro::Task<Result<qint64>> BroadcastRepository::send(QString clientNonce, qint64 listId, QString message)
{
    return resultOfCall(m_api->send(std::move(clientNonce), listId, std::move(message)),
                        QStringLiteral("Falha ao enviar transmissão."), QStringLiteral("broadcast.send failed"));
}
