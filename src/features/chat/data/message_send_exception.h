#pragma once

#include "core/errors/app_exception.h"

/// Sending or uploading a message failed. The message is the user-facing reason, in
/// Portuguese, shown as it is; a screen shows its own fallback when it is empty.
class MessageSendException : public AppException {
public:
    using AppException::AppException;
    QString typeName() const override { return QStringLiteral("MessageSendException"); }
};
