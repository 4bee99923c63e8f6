#pragma once

#include "platform/notifications/push_token_source.h"

/// The desktop has no push-messaging service: there is never a token.
class NullPushTokenSource final : public PushTokenSource {
public:
    using PushTokenSource::PushTokenSource;

    std::optional<QString> token() const override { return std::nullopt; }
    bool isFinished() const override { return true; }
};
