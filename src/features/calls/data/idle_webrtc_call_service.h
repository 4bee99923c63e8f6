#pragma once

#include "features/calls/data/webrtc_call_service.h"

/// The call engine while none is installed: it never holds a call, so every request is
/// one it ignores.
class IdleWebrtcCallService final : public WebrtcCallService {
public:
    QCoro::Task<bool> onSignal(CallSignal) override { co_return true; }
    QCoro::Task<> hangup() override { co_return; }
    void syncParticipants(qint64, const QJsonArray&) override {}
    std::optional<qint64> currentCallId() const override { return std::nullopt; }
};
