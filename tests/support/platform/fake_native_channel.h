#pragma once

#include "platform/channels/native_channel.h"

#include <QList>

#include <functional>

// A native channel whose answers a test scripts; it records every call.
class FakeNativeChannel final : public NativeChannel {
public:
    struct Call {
        QString method;
        QVariantMap arguments;
    };

    QCoro::Task<QVariant> invokeMethod(QString method, QVariantMap arguments) override
    {
        calls.append({method, arguments});
        if (handler)
            co_return handler(method, arguments); // may throw, as a failing native side does
        co_return QVariant();
    }

    /// Answers a call; throwing fails it.
    std::function<QVariant(const QString&, const QVariantMap&)> handler;
    QList<Call> calls;
};
