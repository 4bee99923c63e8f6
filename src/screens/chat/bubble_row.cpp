/*
 * Computes the geometry of a bubble's box, content and avatar in plain arithmetic. Each setter
 * goes through `take`, which swaps the connections to the part and calls `layout`; the row's own
 * width changes and its completion lead there too. `layout` guards against re-entry and repeats
 * `layoutOnce` until a pass no longer disturbs what it measured. The result flows back out as the
 * row's implicit height.
 */
#include "screens/chat/bubble_row.h"

#include <algorithm>

BubbleRow::BubbleRow(QQuickItem* parent) : QQuickItem(parent) {}

// A null part is accepted: nothing is followed, but the row still lays out and signals.
template <typename Part, typename Follow>
void BubbleRow::take(QPointer<Part>& slot, Part* part, Follow follow)
{
    if (slot == part)
        return;
    if (slot)
        disconnect(slot, nullptr, this, nullptr);
    slot = part;
    if (part)
        follow(part);
    layout();
    emit partsChanged();
}

void BubbleRow::setFrame(BubbleFrame* frame)
{
    // The margins follow the look; which side, whose message it is.
    take(m_frame, frame, [this](BubbleFrame* f) {
        connect(f, &BubbleFrame::lookChanged, this, &BubbleRow::layout);
        connect(f, &BubbleFrame::isMineChanged, this, &BubbleRow::layout);
    });
}

void BubbleRow::setBox(QQuickItem* box)
{
    // Nothing is followed on the box, since its position and size are set by the row and never
    // read back.
    take(m_box, box, [](QQuickItem*) {});
}

void BubbleRow::setContent(QQuickItem* content)
{
    take(m_content, content, [this](QQuickItem* c) {
        // The content's width is an output of the layout, so only its natural width and its
        // resulting height are heard.
        connect(c, &QQuickItem::implicitWidthChanged, this, &BubbleRow::layout);
        connect(c, &QQuickItem::heightChanged, this, &BubbleRow::layout);
    });
}

void BubbleRow::setAvatar(QQuickItem* avatar)
{
    take(m_avatar, avatar, [this](QQuickItem* a) { connect(a, &QQuickItem::heightChanged, this, &BubbleRow::layout); });
}

void BubbleRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height is left out because the row's own implicit height can change it, which would start
    // another layout for nothing.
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
    // The avatar is not required; without one the room for it is still kept beside other people's
    // messages.
    if (!isComponentComplete() || !m_frame || !m_box || !m_content)
        return;
    m_laying = true;
    do {
        m_again = false;
        layoutOnce();
    } while (m_again);
    m_laying = false;
}

// For example, with width 400, side margins 8, paddings 12, widest 300 and content 200 wide,
// another person's box has room 400 - 16 - 40 = 344 and becomes min(300, 344, 224) = 224 wide at x
// = 48. As an own message it sits at x = 400 - 8 - 224 = 168.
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
    // Setting the width above may have changed the content's height; the rest of this pass is
    // dropped and the next one starts from the new measures.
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
