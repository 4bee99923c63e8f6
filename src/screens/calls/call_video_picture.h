#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class RtcPictureSink;

/// Draws the pictures of its own sink, scaled to cover the item. The call screen uses it
/// where Qt Quick renders in software, which VideoOutput cannot draw into.
class CallVideoPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* videoSink READ videoSink CONSTANT)

public:
    explicit CallVideoPicture(QQuickItem* parent = nullptr);

    QObject* videoSink() const;
    void paint(QPainter* painter) override;

private:
    RtcPictureSink* m_sink;
    QImage m_image;
};
