/*
 * Paints the latest picture of a sink the item owns: each pictureChanged stores the picture in
 * m_image and schedules a repaint, and paint draws it centred over the whole item.
 */
#include "screens/calls/call_video_picture.h"

#include "platform/webrtc/rtc_picture_sink.h"

#include <QPainter>

CallVideoPicture::CallVideoPicture(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_sink(new RtcPictureSink(this))
{
    connect(m_sink, &RtcPictureSink::pictureChanged, this, [this] {
        m_image = m_sink->picture();
        update();
    });
}

QObject* CallVideoPicture::videoSink() const
{
    return m_sink;
}

void CallVideoPicture::paint(QPainter* painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // A 640 × 480 picture in a 300 × 300 item scales to 400 × 300, so target starts at x = -50 and
    // 50 px fall outside on each side.
    const QSizeF cover = QSizeF(m_image.size()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatioByExpanding);
    const QRectF target((width() - cover.width()) / 2, (height() - cover.height()) / 2, cover.width(), cover.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, m_image);
}
