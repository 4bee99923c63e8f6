/*
 * Tries the two sink types in turn by qobject_cast; a null or unrelated object matches neither,
 * and the call does nothing.
 */
#include "plugins/webrtc/video_sink_output.h"

#include "platform/webrtc/rtc_picture_sink.h"

#include <QVideoSink>

void VideoSinkOutput::show(QObject* sink, const QVideoFrame& frame)
{
    if (auto* video = qobject_cast<QVideoSink*>(sink))
        video->setVideoFrame(frame);
    else if (auto* picture = qobject_cast<RtcPictureSink*>(sink))
        picture->setPicture(frame.isValid() ? frame.toImage() : QImage());
}
