#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

class CallScreenAwakeService;
class MeshWebrtcCallService;

/// The media controls of the call screen: microphone, speaker, camera (on/off and which
/// one), each asked of the call engine and shown as the engine has it afterwards, and the
/// screen's wake lock, whose proximity mode follows the speaker (a voice call held to the
/// ear). A video call starts with the speaker on.
class CallMediaControls : public QObject {
    Q_OBJECT
public:
    CallMediaControls(std::shared_ptr<MeshWebrtcCallService> engine, std::shared_ptr<CallScreenAwakeService> awake,
                      bool video, QObject* parent = nullptr);
    /// Lets the wake lock go.
    ~CallMediaControls() override;

    bool muted() const { return m_muted; }
    bool speakerOn() const { return m_speakerOn; }
    bool cameraOff() const { return m_cameraOff; }

    /// Takes the engine's state and holds the wake lock.
    void start();
    /// The call connected: a video call turns the speaker on again, and the controls show
    /// what the engine has now. Announces nothing (the caller does).
    void takeConnectedState();
    /// Puts the wake lock's proximity mode in step with the speaker.
    void applyProximity();

    void toggleMute();
    void toggleSpeaker();
    void toggleVideo();
    void switchCamera();

signals:
    /// A control's state may have changed.
    void changed();

private:
    bool wantsProximity() const { return !m_video && !m_speakerOn; }
    /// Runs a step of the engine; then, unless the controls are gone, `take` reads what the
    /// engine has and the change is announced. A failed step is logged with `failure`.
    void ask(QCoro::Task<> step, QString failure, std::function<void()> take, QString tag);
    QCoro::Task<> runAsk(QCoro::Task<> step, QString failure, std::function<void()> take);

    std::shared_ptr<MeshWebrtcCallService> m_engine;
    std::shared_ptr<CallScreenAwakeService> m_awake;
    bool m_video = false;
    bool m_muted = false;
    bool m_speakerOn = false;
    bool m_cameraOff = false;
};
