/*
 * Carries the newest frame from the delivering thread to each attached sink on that sink's own
 * thread. deliver leaves the frame as the target's pending one and queues a flush, which takes it
 * and shows it. The mutex guards the targets and the last frame, and is released before a sink is
 * shown anything.
 */
#include "plugins/webrtc/video_frame_fanout.h"

#include "plugins/webrtc/video_sink_output.h"

#include <QMetaObject>

void VideoFrameFanout::attach(QObject* sink)
{
    if (!sink)
        return;
    QVideoFrame last;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& target : std::as_const(m_targets))
            if (target->sink == sink)
                return;
        auto target = std::make_shared<Target>();
        target->sink = sink;
        m_targets.append(target);
        last = m_last;
    }
    // A view attached between frames gets the last picture at once.
    if (last.isValid())
        VideoSinkOutput::show(sink, last);
}

void VideoFrameFanout::detach(QObject* sink)
{
    bool fed = false;
    {
        std::lock_guard lock(m_mutex);
        m_targets.removeIf([sink, &fed](const std::shared_ptr<Target>& target) {
            const bool mine = target->sink == sink;
            fed = fed || mine;
            return !target->sink || mine;
        });
    }
    // An empty frame clears the old picture, but only from a sink that was attached here.
    if (fed && sink)
        VideoSinkOutput::show(sink, QVideoFrame());
}

bool VideoFrameFanout::hasSinks() const
{
    std::lock_guard lock(m_mutex);
    return !m_targets.isEmpty();
}

QVideoFrame VideoFrameFanout::lastFrame() const
{
    std::lock_guard lock(m_mutex);
    return m_last;
}

void VideoFrameFanout::deliver(const QVideoFrame& frame)
{
    // Weak, so a queued call does not keep the fanout alive and does nothing once it is gone.
    std::weak_ptr<VideoFrameFanout> weak = weak_from_this();
    std::lock_guard lock(m_mutex);
    m_last = frame;
    for (const auto& target : std::as_const(m_targets)) {
        target->pending = frame;
        // One queued call per target is enough: if frames 1, 2 and 3 arrive before it runs, each
        // replaces the pending one and only 3 is shown.
        if (target->posted || !target->sink)
            continue;
        target->posted = true;
        QObject* sink = target->sink.data();
        QMetaObject::invokeMethod(
            sink,
            [weak, sink] {
                if (auto self = weak.lock())
                    self->flush(sink);
            },
            Qt::QueuedConnection);
    }
}

void VideoFrameFanout::flush(QObject* sink)
{
    QVideoFrame frame;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& target : std::as_const(m_targets)) {
            if (target->sink != sink)
                continue;
            frame = std::exchange(target->pending, QVideoFrame());
            // Cleared under the same lock that takes the frame, so the next delivery queues a new
            // call and no frame is left waiting.
            target->posted = false;
        }
    }
    // The sink is alive: this runs on its thread, queued on it, and it was still attached.
    if (frame.isValid())
        VideoSinkOutput::show(sink, frame);
}
