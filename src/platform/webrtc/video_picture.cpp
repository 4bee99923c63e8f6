/*
 * Paints the pictures of a sink the item owns. Each change signalled by the sink is copied into
 * the item's own image and schedules a repaint; painting then scales that image around the item's
 * centre.
 */
#include "platform/webrtc/video_picture.h"

#include "platform/webrtc/rtc_picture_sink.h"

#include <QPainter>

VideoPicture::VideoPicture(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_sink(new RtcPictureSink(this))
{
    connect(m_sink, &RtcPictureSink::pictureChanged, this, [this] {
        m_image = m_sink->picture();
        update();
    });
}

QObject* VideoPicture::videoSink() const
{
    return m_sink;
}

void VideoPicture::setCrop(bool crop)
{
    if (crop == m_crop)
        return;
    m_crop = crop;
    emit cropChanged();
    update();
}

void VideoPicture::paint(QPainter* painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSizeF scaled = QSizeF(m_image.size())
                              .scaled(QSizeF(width(), height()), m_crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    // A 640x480 image in a 400x400 item becomes about 533x400 at x = -67 with crop on, or 400x300
    // at y = 50 with it off.
    const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, m_image);
}
