#include "screens/chat/bubble_slot.h"

#include <algorithm>

BubbleSlot::BubbleSlot(QQuickItem* parent) : QQuickItem(parent) {}

void BubbleSlot::setFillWidth(bool fill)
{
    if (fill == m_fillWidth)
        return;
    m_fillWidth = fill;
    if (m_fillWidth) {
        const QList<QQuickItem*> children = childItems();
        for (QQuickItem* child : children)
            this->fill(child);
    }
    emit fillWidthChanged();
}

void BubbleSlot::setGap(qreal gap)
{
    if (qFuzzyCompare(gap, m_gap))
        return;
    m_gap = gap;
    measure();
    emit gapChanged();
}

void BubbleSlot::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemChildAddedChange) {
        QQuickItem* child = data.item;
        connect(child, &QQuickItem::implicitWidthChanged, this, &BubbleSlot::measure);
        connect(child, &QQuickItem::visibleChanged, this, &BubbleSlot::measure);
        connect(child, &QQuickItem::yChanged, this, &BubbleSlot::measure);
        connect(child, &QQuickItem::heightChanged, this, &BubbleSlot::measure);
        fill(child);
        measure();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        measure();
    }
}

void BubbleSlot::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_fillWidth && newGeometry.width() != oldGeometry.width()) {
        const QList<QQuickItem*> children = childItems();
        for (QQuickItem* child : children)
            fill(child);
    }
}

void BubbleSlot::componentComplete()
{
    QQuickItem::componentComplete();
    measure();
}

void BubbleSlot::fill(QQuickItem* child)
{
    if (m_fillWidth)
        child->setWidth(width());
}

void BubbleSlot::measure()
{
    qreal widest = 0;
    qreal lowest = 0;
    const QList<QQuickItem*> children = childItems();
    for (const QQuickItem* child : children) {
        if (!child->isVisible())
            continue;
        widest = std::max(widest, child->implicitWidth());
        lowest = std::max(lowest, child->y() + child->height());
    }
    setImplicitWidth(widest);
    setImplicitHeight(lowest > 0 ? lowest + m_gap : 0);
}
