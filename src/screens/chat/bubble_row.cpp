#include "screens/chat/bubble_row.h"

#include <algorithm>

BubbleRow::BubbleRow(QQuickItem* parent) : QQuickItem(parent) {}

template <typename Part>
bool BubbleRow::replace(QPointer<Part>& slot, Part* part)
{
    if (slot == part)
        return false;
    if (slot)
        disconnect(slot, nullptr, this, nullptr);
    slot = part;
    return part != nullptr;
}

void BubbleRow::setFrame(BubbleFrame* frame)
{
    if (m_frame == frame)
        return;
    if (replace(m_frame, frame)) {
        // The margins follow the look; which side, whose message it is.
        connect(frame, &BubbleFrame::lookChanged, this, &BubbleRow::layout);
        connect(frame, &BubbleFrame::isMineChanged, this, &BubbleRow::layout);
    }
    layout();
    emit partsChanged();
}

void BubbleRow::setBox(QQuickItem* box)
{
    if (m_box == box)
        return;
    replace(m_box, box);
    layout();
    emit partsChanged();
}

void BubbleRow::setContent(QQuickItem* content)
{
    if (m_content == content)
        return;
    if (replace(m_content, content)) {
        connect(content, &QQuickItem::implicitWidthChanged, this, &BubbleRow::layout);
        connect(content, &QQuickItem::heightChanged, this, &BubbleRow::layout);
    }
    layout();
    emit partsChanged();
}

void BubbleRow::setAvatar(QQuickItem* avatar)
{
    if (m_avatar == avatar)
        return;
    if (replace(m_avatar, avatar))
        connect(avatar, &QQuickItem::heightChanged, this, &BubbleRow::layout);
    layout();
    emit partsChanged();
}

void BubbleRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        layout();
}

void BubbleRow::componentComplete()
{
    QQuickItem::componentComplete();
    layout();
}

void BubbleRow::layout()
{
    // Placing the parts can change what they measure (a narrower content grows taller):
    // such a change while laying out asks for one more pass instead of a nested one.
    if (m_laying) {
        m_again = true;
        return;
    }
    if (!isComponentComplete() || !m_frame || !m_box || !m_content)
        return;
    m_laying = true;
    do {
        m_again = false;
        layoutOnce();
    } while (m_again);
    m_laying = false;
}

void BubbleRow::layoutOnce()
{
    const BubbleFrame& frame = *m_frame;
    const bool mine = frame.isMine();
    const qreal paddingAcross = frame.paddingLeft() + frame.paddingRight();
    const qreal room = width() - frame.marginLeft() - frame.marginRight() - (mine ? 0 : avatarRoom());
    const qreal boxWidth = std::max<qreal>(0, std::min({frame.maxWidth(), room, m_content->implicitWidth() + paddingAcross}));
    m_box->setX(mine ? width() - frame.marginRight() - boxWidth : frame.marginLeft() + avatarRoom());
    m_box->setY(frame.marginTop());
    m_box->setWidth(boxWidth);
    m_content->setPosition(QPointF(frame.paddingLeft(), frame.paddingTop()));
    m_content->setWidth(boxWidth - paddingAcross);
    if (m_again)
        return;
    const qreal boxHeight = m_content->height() + frame.paddingTop() + frame.paddingBottom();
    m_box->setHeight(boxHeight);
    if (m_avatar) {
        m_avatar->setVisible(!mine);
        m_avatar->setPosition(QPointF(frame.marginLeft(), frame.marginTop() + boxHeight - m_avatar->height()));
    }
    setImplicitHeight(frame.marginTop() + boxHeight + frame.marginBottom());
}
