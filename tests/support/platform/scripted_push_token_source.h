/*
 * Keeps one optional token, which hand() replaces before it emits tokenChanged(), so a listener
 * that calls token() from the signal reads the new value.
 */
#pragma once

#include "platform/notifications/push_token_source.h"

#include <optional>

// A push token handed out by hand.
class ScriptedPushTokenSource final : public PushTokenSource {
public:
    std::optional<QString> token() const override { return m_token; }
    bool isFinished() const override { return false; }
    void hand(std::optional<QString> token)
    {
        m_token = std::move(token);
        emit tokenChanged();
    }

private:
    std::optional<QString> m_token;
};
