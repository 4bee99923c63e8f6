#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

class CallsRepository;
class Clock;
class MeshWebrtcCallService;
class NativeChannel;

/// How the call screen closes, by exactly one of three paths:
/// - the end button: the engine hangs up, the server is told the user left, the native side
///   stops (for at most `kNativeStopLimitMs`), then `leaveRequested` at once;
/// - an end the engine reports by itself: the native side stops, the ended status shows for
///   `kRemoteEndCloseMs`, then `leaveRequested`; when the engine could not capture, the
///   server is also told the user left;
/// - the screen going away any other way (`release`): the engine hangs up, the server is not
///   told.
class CallClosing : public QObject {
    Q_OBJECT
public:
    static constexpr int kRemoteEndCloseMs = 1200;
    static constexpr int kNativeStopLimitMs = 3000;

    struct Parts {
        std::shared_ptr<MeshWebrtcCallService> engine;
        std::shared_ptr<CallsRepository> calls;
        std::shared_ptr<Clock> clock;
        /// The native call channel, looked up when the native side is told to stop (may throw
        /// when there is none).
        std::function<std::shared_ptr<NativeChannel>()> nativeCall;
    };

    CallClosing(Parts parts, qint64 callId, QObject* parent = nullptr);
    ~CallClosing() override;

    /// The end button; a second press does nothing.
    void end();
    /// The engine reported the end.
    void engineEnded();
    /// The screen goes: hangs up unless another path closes the call.
    void release();

signals:
    /// Leave the screen.
    void leaveRequested();

private:
    QCoro::Task<> runEnd();
    QCoro::Task<> runEngineEnded();
    QCoro::Task<> stopNative(bool bounded);

    Parts m_parts;
    qint64 m_callId = 0;
    bool m_closesOnEngineEnd = true;
    bool m_ending = false;
};
