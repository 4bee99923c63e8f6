#pragma once

#include "platform/webrtc/rtc_media_stream.h"

#include <memory>

class GstCaptureSession;
typedef struct _GstElement GstElement;

/// A captured track: disabling or stopping it mutes the microphone's volume element or
/// closes the camera's valve before the encoder, so every peer gets silence or no picture.
class GstLocalTrack final : public RtcMediaTrack {
public:
    GstLocalTrack(Kind kind, QString id, std::shared_ptr<GstCaptureSession> session);

    Kind kind() const override { return m_kind; }
    QString id() const override { return m_id; }
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;
    QCoro::Task<> stop() override;

    /// The tee that feeds this track to the peer connections (none without a camera).
    GstElement* tee() const;
    const std::shared_ptr<GstCaptureSession>& session() const { return m_session; }

private:
    void apply();

    Kind m_kind;
    QString m_id;
    bool m_enabled = true;
    bool m_stopped = false;
    std::shared_ptr<GstCaptureSession> m_session;
};
