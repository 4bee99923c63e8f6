#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

/// Draws the frames of its own video sink, scaled to cover the item. The call screen uses it
/// where Qt Quick renders in software, which VideoOutput cannot draw into.
class CallVideoPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVideoSink* videoSink READ videoSink CONSTANT)

public:
    explicit CallVideoPicture(QQuickItem* parent = nullptr);

    QVideoSink* videoSink() const { return m_sink; }
    void paint(QPainter* painter) override;

private:
    QVideoSink* m_sink;
    QImage m_image;
};
