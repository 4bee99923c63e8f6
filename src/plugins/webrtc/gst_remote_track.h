#pragma once

#include "platform/webrtc/rtc_media_stream.h"

/// A track a peer sends: nothing to capture or stop on this side.
class GstRemoteTrack final : public RtcMediaTrack {
public:
    GstRemoteTrack(Kind kind, QString id)
        : m_kind(kind)
        , m_id(std::move(id))
    {
    }
    Kind kind() const override { return m_kind; }
    QString id() const override { return m_id; }
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    QCoro::Task<> stop() override { co_return; }

private:
    Kind m_kind;
    QString m_id;
    bool m_enabled = true;
};
