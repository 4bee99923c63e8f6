/*
 * Fails capture and connection requests with an exception carrying the text given at construction,
 * while the camera and speakerphone switches finish without doing anything.
 */
#include "platform/webrtc/unavailable_web_rtc_stack.h"

#include "core/errors/app_exception.h"

UnavailableWebRtcStack::UnavailableWebRtcStack(QString text)
    : m_text(std::move(text))
{
}

QCoro::Task<std::shared_ptr<RtcMediaStream>> UnavailableWebRtcStack::getUserMedia(RtcMediaConstraints)
{
    throw AppException(m_text);
    // Never reached, but the co_return makes this function a coroutine: the exception is stored in
    // the task and surfaces where it is awaited, not at the call.
    co_return std::shared_ptr<RtcMediaStream>();
}

QCoro::Task<std::shared_ptr<RtcPeerConnection>> UnavailableWebRtcStack::createPeerConnection(QJsonObject)
{
    throw AppException(m_text);
    co_return std::shared_ptr<RtcPeerConnection>();
}

QCoro::Task<> UnavailableWebRtcStack::switchCamera(std::shared_ptr<RtcMediaTrack>)
{
    co_return;
}

QCoro::Task<> UnavailableWebRtcStack::setSpeakerphone(bool)
{
    co_return;
}

QString UnavailableWebRtcStack::text(const QStringList& missing)
{
    if (missing.isEmpty())
        return QStringLiteral("As chamadas não estão disponíveis neste computador: o GStreamer não pôde ser iniciado.");
    return QStringLiteral("As chamadas não estão disponíveis neste computador: faltam componentes do GStreamer (%1).")
        .arg(missing.join(QStringLiteral(", ")));
}
