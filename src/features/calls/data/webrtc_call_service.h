#pragma once

#include "features/calls/domain/call_signal.h"

#include <QJsonArray>

#include <QCoro/QCoroTask>

#include <optional>

/// The call engine as the real-time event router drives it.
class WebrtcCallService {
public:
    virtual ~WebrtcCallService() = default;

    /// Applies a signal of the engine's current call; true when it was handled or
    /// ignored, false when its sender still has no peer connection.
    virtual QCoro::Task<bool> onSignal(CallSignal signal) = 0;
    /// Ends whatever call the engine holds (nothing when it holds none).
    virtual QCoro::Task<> hangup() = 0;
    /// Applies participants' states ("usuario", "estado") to the current call; ignored
    /// for another call id.
    virtual void syncParticipants(qint64 callId, const QJsonArray& participants) = 0;
    /// The id of the call the engine holds; absent when it holds none.
    virtual std::optional<qint64> currentCallId() const = 0;
};
