#include "features/broadcast/data/broadcast_repository.h"

#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"
#include "features/broadcast/data/broadcast_api.h"

namespace {

Err broadcastFailure(const std::exception_ptr& error, const QString& fixedText, const QString& logText)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return Err(e.message(), ErrorCause::fromException(error));
    } catch (...) {
    }
    AppLogger::instance().w(logText, error);
    return Err(fixedText, ErrorCause::fromException(error));
}

} // namespace

BroadcastRepository::BroadcastRepository(std::shared_ptr<BroadcastApi> api)
    : m_api(std::move(api))
{
}

QCoro::Task<Result<QList<BroadcastList>>> BroadcastRepository::list()
{
    const auto self = shared_from_this();
    std::exception_ptr error;
    try {
        QCoro::Task<QList<BroadcastList>> pending = m_api->list();
        QList<BroadcastList> lists = co_await std::move(pending);
        co_return Ok(std::move(lists));
    } catch (...) {
        error = std::current_exception();
    }
    co_return broadcastFailure(error, QStringLiteral("Falha ao listar transmissões."), QStringLiteral("broadcast.list failed"));
}

QCoro::Task<Result<BroadcastList>> BroadcastRepository::get(qint64 listId)
{
    const auto self = shared_from_this();
    std::exception_ptr error;
    try {
        QCoro::Task<BroadcastList> pending = m_api->get(listId);
        BroadcastList list = co_await std::move(pending);
        co_return Ok(std::move(list));
    } catch (...) {
        error = std::current_exception();
    }
    co_return broadcastFailure(error, QStringLiteral("Falha ao ler lista."), QStringLiteral("broadcast.get failed"));
}

QCoro::Task<Result<qint64>> BroadcastRepository::create(QString title, QStringList members)
{
    const auto self = shared_from_this();
    std::exception_ptr error;
    try {
        QCoro::Task<qint64> pending = m_api->create(title, members);
        const qint64 id = co_await std::move(pending);
        co_return Ok(id);
    } catch (...) {
        error = std::current_exception();
    }
    co_return broadcastFailure(error, QStringLiteral("Falha ao criar lista."), QStringLiteral("broadcast.create failed"));
}

QCoro::Task<Result<qint64>> BroadcastRepository::send(QString clientNonce, qint64 listId, QString message)
{
    const auto self = shared_from_this();
    std::exception_ptr error;
    try {
        QCoro::Task<qint64> pending = m_api->send(clientNonce, listId, message);
        const qint64 id = co_await std::move(pending);
        co_return Ok(id);
    } catch (...) {
        error = std::current_exception();
    }
    co_return broadcastFailure(error, QStringLiteral("Falha ao enviar transmissão."), QStringLiteral("broadcast.send failed"));
}
