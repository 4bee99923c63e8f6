#pragma once

#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

/// A named channel to code native to the platform, answering method calls.
class NativeChannel {
public:
    virtual ~NativeChannel() = default;
    /// Calls `method` with `arguments`; answers what the native side returned (null for no
    /// value). Throws NoNativeHandlerException when nothing handles the channel, and any
    /// other exception when the native side failed.
    virtual QCoro::Task<QVariant> invokeMethod(QString method, QVariantMap arguments) = 0;
};
