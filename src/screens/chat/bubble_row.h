#pragma once

#include "bubble_frame.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/// The row of one message bubble, which places its parts from the frame's measures: the box
/// on its side within the margins (own messages on the right, other people's on the left
/// past the avatar's room), as wide as its content and the padding, up to the frame's widest
/// and the room the row has; the content inside the padding, as wide as the box allows; the
/// avatar, shown only beside other people's messages, at the box's bottom. The row's
/// implicit height is the box's with the margins above and below.
///
/// Worked out here rather than in bindings: a chat makes many bubbles, and each binding on
/// a bubble's geometry costs more to make and to run than this arithmetic.
class BubbleRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(BubbleFrame* frame READ frame WRITE setFrame NOTIFY partsChanged)
    Q_PROPERTY(QQuickItem* box READ box WRITE setBox NOTIFY partsChanged)
    Q_PROPERTY(QQuickItem* content READ content WRITE setContent NOTIFY partsChanged)
    Q_PROPERTY(QQuickItem* avatar READ avatar WRITE setAvatar NOTIFY partsChanged)
    /// The room the avatar takes beside other people's bubbles (the avatar and its gap).
    Q_PROPERTY(qreal avatarRoom READ avatarRoom CONSTANT)

public:
    explicit BubbleRow(QQuickItem* parent = nullptr);

    BubbleFrame* frame() const { return m_frame; }
    void setFrame(BubbleFrame* frame);
    QQuickItem* box() const { return m_box; }
    void setBox(QQuickItem* box);
    QQuickItem* content() const { return m_content; }
    void setContent(QQuickItem* content);
    QQuickItem* avatar() const { return m_avatar; }
    void setAvatar(QQuickItem* avatar);
    static constexpr qreal avatarRoom() { return 40; }

signals:
    void partsChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;

private:
    // Takes `part` in place of the one in `slot`: the row stops hearing of the one before,
    // `follow` connects to what it hears of the new one, and the row lays out again.
    template <typename Part, typename Follow>
    void take(QPointer<Part>& slot, Part* part, Follow follow);
    void layout();
    void layoutOnce();

    QPointer<BubbleFrame> m_frame;
    QPointer<QQuickItem> m_box;
    QPointer<QQuickItem> m_content;
    QPointer<QQuickItem> m_avatar;
    bool m_laying = false;
    bool m_again = false;
};
