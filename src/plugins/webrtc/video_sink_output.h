#pragma once

#include <QVideoFrame>

class QObject;

/// Puts a frame in a view's sink, whichever kind it is: a QVideoSink takes the frame, an
/// RtcPictureSink its image. Runs on the sink's thread.
class VideoSinkOutput {
public:
    /// An invalid frame blanks the view.
    static void show(QObject* sink, const QVideoFrame& frame);
};
