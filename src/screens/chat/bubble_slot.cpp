#include "screens/chat/bubble_slot.h"

#include <algorithm>

namespace {

// Half a height as a centre anchor takes it: an odd whole part rounds the centre down to a
// whole pixel, so a centred child sits where it did under anchors.
qreal bubbleSlotCentreOf(qreal height)
{
    const int whole = int(height);
    return whole % 2 != 0 ? (height + 1) / 2 : height / 2;
}

} // namespace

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

void BubbleSlot::setArrangement(Arrangement arrangement)
{
    if (arrangement == m_arrangement)
        return;
    m_arrangement = arrangement;
    // Each arrangement hears of other changes of its children. (Made by QML, the slot hears
    // of them from its completion on, once its arrangement is known.)
    if (isComponentComplete()) {
        const QList<QQuickItem*> children = childItems();
        for (QQuickItem* child : children) {
            disconnect(child, nullptr, this, nullptr);
            follow(child);
        }
    }
    measure();
    emit arrangementChanged();
}

void BubbleSlot::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemChildAddedChange) {
        if (isComponentComplete())
            follow(data.item);
        fill(data.item);
        measure();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        measure();
    }
}

void BubbleSlot::follow(QQuickItem* child)
{
    // Only the changes that move what the slot works out: a chat makes many slots, and each
    // connection costs.
    connect(child, &QQuickItem::visibleChanged, this, &BubbleSlot::measure);
    connect(child, &QQuickItem::heightChanged, this, &BubbleSlot::measure);
    // A row follows its children's widths; a slot that does not place its children also
    // follows where they are.
    if (m_arrangement == Row) {
        connect(child, &QQuickItem::widthChanged, this, &BubbleSlot::measure);
        return;
    }
    connect(child, &QQuickItem::implicitWidthChanged, this, &BubbleSlot::measure);
    if (m_arrangement == Free)
        connect(child, &QQuickItem::yChanged, this, &BubbleSlot::measure);
}

void BubbleSlot::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_fillWidth && newGeometry.width() != oldGeometry.width()) {
        const QList<QQuickItem*> children = childItems();
        for (QQuickItem* child : children)
            fill(child);
    }
    if (m_arrangement == Row && newGeometry.height() != oldGeometry.height())
        polish();
}

void BubbleSlot::componentComplete()
{
    QQuickItem::componentComplete();
    const QList<QQuickItem*> children = childItems();
    for (QQuickItem* child : children)
        follow(child);
    if (m_arrangement == Free)
        measure();
    else
        arrange();
}

void BubbleSlot::updatePolish()
{
    if (m_arrangement != Free)
        arrange();
}

void BubbleSlot::fill(QQuickItem* child)
{
    if (m_fillWidth)
        child->setWidth(width());
}

void BubbleSlot::measure()
{
    // A slot that places its children does so once they settled (as Qt's positioners do):
    // laid out at each change of a child, a bubble being made would lay its lines out
    // again and again.
    if (m_arrangement != Free) {
        if (isComponentComplete())
            polish();
        return;
    }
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

void BubbleSlot::arrange()
{
    if (m_arrangement == Row) {
        arrangeRow();
        return;
    }
    qreal widest = 0;
    qreal lowest = 0;
    const QList<QQuickItem*> children = childItems();
    for (QQuickItem* child : children) {
        if (!child->isVisible())
            continue;
        widest = std::max(widest, child->implicitWidth());
        child->setY(lowest);
        lowest += child->height();
    }
    setImplicitWidth(widest);
    setImplicitHeight(lowest > 0 ? lowest + m_gap : 0);
}

void BubbleSlot::arrangeRow()
{
    qreal across = 0;
    qreal tallest = 0;
    const QList<QQuickItem*> children = childItems();
    for (QQuickItem* child : children) {
        if (!child->isVisible())
            continue;
        child->setX(across);
        across += child->width();
        tallest = std::max(tallest, child->height());
    }
    setImplicitWidth(across);
    setImplicitHeight(tallest);
    const qreal centre = bubbleSlotCentreOf(height());
    for (QQuickItem* child : children) {
        if (child->isVisible())
            child->setY(centre - bubbleSlotCentreOf(child->height()));
    }
}
