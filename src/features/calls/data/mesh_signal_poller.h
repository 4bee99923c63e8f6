#pragma once

#include "core/time/clock.h"
#include "features/calls/data/mesh_call_context.h"
#include "features/calls/domain/call_signal.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class CallSignaling;
class CallsApi;

/// The call's poll of the server: its signals every second (every third second once a
/// peer has connected), from a cursor that moves only past a batch applied in full, and the
/// call's state every sixth poll; a call the server reports ended is hung up.
class MeshSignalPoller final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInterval{1000};

    struct Parts {
        const MeshCallContext& context;
        std::shared_ptr<Clock> clock;
        std::function<std::shared_ptr<CallSignaling>()> signaling;
        std::function<std::shared_ptr<CallsApi>()> callsApi;
        /// Applies a signal; false when it must come again.
        std::function<QCoro::Task<bool>(CallSignal)> apply;
        std::function<QCoro::Task<>()> hangup;
    };

    explicit MeshSignalPoller(Parts parts);
    ~MeshSignalPoller() override;

    /// Polls now and then every kInterval, from the start of the call's signals.
    void start();
    /// Stops polling and forgets the cursor.
    void stop();

signals:
    /// A poll that ran has finished.
    void settled();

private:
    QCoro::Task<> poll();
    QCoro::Task<> pollOnce();

    Parts m_parts;
    std::unique_ptr<ClockTimer> m_timer;
    int m_tick = 0;
    bool m_inFlight = false;
    qint64 m_cursor = 0;
};
