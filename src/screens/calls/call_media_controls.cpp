/*
 * Control presses become coroutine steps on the call engine. Mute, speaker and camera presses go
 * through ask and runAsk, which wait for the step, copy the engine's value into a member and emit
 * changed, so the screen shows what the engine reports back and not what the press hoped for. The
 * speaker member also decides the wake lock's proximity mode, so it is updated before that mode is
 * computed.
 */
#include "screens/calls/call_media_controls.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "features/calls/data/call_screen_awake_service.h"
#include "features/calls/data/mesh_webrtc_call_service.h"

#include <QPointer>

CallMediaControls::CallMediaControls(std::shared_ptr<MeshWebrtcCallService> engine,
                                     std::shared_ptr<CallScreenAwakeService> awake, bool video, QObject* parent)
    : QObject(parent)
    , m_engine(std::move(engine))
    , m_awake(std::move(awake))
    , m_video(video)
{
}

CallMediaControls::~CallMediaControls()
{
    // A destructor cannot wait for a coroutine, so the stop is only launched here.
    if (m_awake)
        detached(m_awake->stop(), QStringLiteral("[call-ui] wake lock stop"));
}

void CallMediaControls::start()
{
    m_muted = m_engine->muted();
    // Must precede the next line, where wantsProximity reads this member.
    m_speakerOn = m_video ? true : m_engine->speakerOn();
    detached(m_awake->start(wantsProximity()), QStringLiteral("[call-ui] wake lock start"));
}

void CallMediaControls::takeConnectedState()
{
    // A speaker already switched off in the engine stays off: only a flag that is still on is
    // applied again.
    if (m_video && m_engine->speakerOn())
        detached(m_engine->setSpeaker(true), QStringLiteral("[call-ui] speaker on again"));
    m_muted = m_engine->muted();
    m_speakerOn = m_engine->speakerOn();
    m_cameraOff = m_engine->cameraOff();
}

void CallMediaControls::applyProximity()
{
    detached(m_awake->setProximity(wantsProximity()), QStringLiteral("[call-ui] proximity"));
}

void CallMediaControls::toggleMute()
{
    ask(m_engine->toggleMute(), QStringLiteral("[call-ui] mudo falhou"), [this] { m_muted = m_engine->muted(); },
        QStringLiteral("[call-ui] mute"));
}

void CallMediaControls::toggleSpeaker()
{
    ask(
        m_engine->setSpeaker(!m_engine->speakerOn()), QStringLiteral("[call-ui] viva-voz falhou"),
        [this] {
            m_speakerOn = m_engine->speakerOn();
            applyProximity();
        },
        QStringLiteral("[call-ui] speaker"));
}

void CallMediaControls::toggleVideo()
{
    ask(m_engine->toggleVideo(), QStringLiteral("[call-ui] câmera falhou"), [this] { m_cameraOff = m_engine->cameraOff(); },
        QStringLiteral("[call-ui] camera"));
}

void CallMediaControls::ask(QCoro::Task<> step, QString failure, std::function<void()> take, QString tag)
{
    detached(runAsk(std::move(step), std::move(failure), std::move(take)), tag);
}

QCoro::Task<> CallMediaControls::runAsk(QCoro::Task<> step, QString failure, std::function<void()> take)
{
    // The controls may be destroyed while the step is suspended, and take captures them by raw
    // pointer.
    QPointer<CallMediaControls> self(this);
    // The engine outlives the step even when the screen goes meanwhile.
    const std::shared_ptr<MeshWebrtcCallService> engine = m_engine;
    try {
        co_await std::move(step);
    } catch (const std::exception& error) {
        appLog().w(failure, error);
    }
    // Reached after a failed step too, so the control falls back to the engine's real value.
    if (!self)
        co_return;
    take();
    emit changed();
}

void CallMediaControls::switchCamera()
{
    detached(m_engine->switchCamera(), QStringLiteral("[call-ui] switch camera"));
}
