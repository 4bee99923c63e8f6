#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/// A slot of a message bubble (the body, the reply quote, the reactions) that holds what a
/// screen puts there. It tells the natural width of its widest shown child as its implicit
/// width, and takes the height down to the lowest edge of its shown children, plus `gap`
/// below them when any shows. With `fillWidth` every child takes the slot's width.
class BubbleSlot : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool fillWidth READ fillWidth WRITE setFillWidth NOTIFY fillWidthChanged)
    Q_PROPERTY(qreal gap READ gap WRITE setGap NOTIFY gapChanged)

public:
    explicit BubbleSlot(QQuickItem* parent = nullptr);

    bool fillWidth() const { return m_fillWidth; }
    void setFillWidth(bool fill);
    qreal gap() const { return m_gap; }
    void setGap(qreal gap);

signals:
    void fillWidthChanged();
    void gapChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;

private:
    void measure();
    void fill(QQuickItem* child);

    bool m_fillWidth = false;
    qreal m_gap = 0;
};
