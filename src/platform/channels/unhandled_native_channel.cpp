/*
 * Fails each call through the returned task.
 */
#include "platform/channels/unhandled_native_channel.h"

#include "platform/channels/no_native_handler_exception.h"

UnhandledNativeChannel::UnhandledNativeChannel(QString name)
    : m_name(std::move(name))
{
}

QCoro::Task<QVariant> UnhandledNativeChannel::invokeMethod(QString method, QVariantMap arguments)
{
    Q_UNUSED(arguments);
    throw NoNativeHandlerException(m_name, method);
    // Never reached, but it makes this function a coroutine, so the exception surfaces where the
    // task is awaited.
    co_return QVariant();
}
