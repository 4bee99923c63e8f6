#pragma once

#include "platform/channels/native_channel.h"

/// A channel no native code answers on this platform: every call fails with
/// NoNativeHandlerException, which callers treat as "not available here".
class UnhandledNativeChannel final : public NativeChannel {
public:
    explicit UnhandledNativeChannel(QString name);
    QCoro::Task<QVariant> invokeMethod(QString method, QVariantMap arguments) override;

private:
    QString m_name;
};
