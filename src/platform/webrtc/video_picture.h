#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class RtcPictureSink;

/// Draws the pictures of its own sink, scaled to cover the item (or, with `crop` off, to fit
/// inside it). The video views use it where Qt Quick renders in software, which VideoOutput
/// cannot draw into.
class VideoPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* videoSink READ videoSink CONSTANT)
    Q_PROPERTY(bool crop READ crop WRITE setCrop NOTIFY cropChanged)

public:
    explicit VideoPicture(QQuickItem* parent = nullptr);

    QObject* videoSink() const;
    bool crop() const { return m_crop; }
    void setCrop(bool crop);
    void paint(QPainter* painter) override;

signals:
    void cropChanged();

private:
    RtcPictureSink* m_sink;
    QImage m_image;
    bool m_crop = true;
};
