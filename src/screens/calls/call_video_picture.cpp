#include "screens/calls/call_video_picture.h"

#include <QPainter>
#include <QVideoFrame>

CallVideoPicture::CallVideoPicture(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_sink(new QVideoSink(this))
{
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        m_image = frame.isValid() ? frame.toImage() : QImage();
        update();
    });
}

void CallVideoPicture::paint(QPainter* painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSizeF cover = QSizeF(m_image.size()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatioByExpanding);
    const QRectF target((width() - cover.width()) / 2, (height() - cover.height()) / 2, cover.width(), cover.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, m_image);
}
