#pragma once

#include "platform/webrtc/web_rtc_stack.h"

#include <QString>
#include <QStringList>

/// The stack of a system where calls cannot run: every request fails with an AppException
/// carrying the text for the user.
class UnavailableWebRtcStack final : public WebRtcStack {
public:
    explicit UnavailableWebRtcStack(QString text);

    QCoro::Task<std::shared_ptr<RtcMediaStream>> getUserMedia(RtcMediaConstraints constraints) override;
    QCoro::Task<std::shared_ptr<RtcPeerConnection>> createPeerConnection(QJsonObject configuration) override;
    QCoro::Task<> switchCamera(std::shared_ptr<RtcMediaTrack> track) override;
    QCoro::Task<> setSpeakerphone(bool on) override;

    /// What the user reads when calls cannot run, naming the missing elements (none: the
    /// media framework could not start).
    static QString text(const QStringList& missing);

private:
    QString m_text;
};
