#pragma once

#include "bubble_frame.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/// The parts of a message bubble that few bubbles show, made only while they show: the
/// forwarded label above the sender line; the star and edited marks before the time, and
/// after it either the delivery label or the retry label; the reply sign under a row swiped
/// off its place; the tap area over a reply quote that can be tapped; and, in selection
/// mode, the background with its check mark under the bubble and the tap area over it.
/// A chat makes many bubbles, and a part that is not there costs nothing (no loader, no
/// binding, no component of its own).
///
/// Each part is a file beside the bubble's (`BubbleForwardedLabel.qml`, ...) whose root
/// takes what it shows as required properties: `frame`, `bubble`, `row` or `quoteSlot`.
/// The parts are made as the bubble completes and follow its changes after that; each sits
/// in its place among its parent's children, so a slot lines them up as it would have.
class BubbleParts : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(BubbleFrame* frame READ frame WRITE setFrame NOTIFY inputsChanged)
    /// The bubble: the selection parts cover it, and parts act on it.
    Q_PROPERTY(QQuickItem* bubble READ bubble WRITE setBubble NOTIFY inputsChanged)
    /// The row that slides sideways; the reply sign shows under it while it is off its place.
    Q_PROPERTY(QQuickItem* row READ row WRITE setRow NOTIFY inputsChanged)
    /// The forwarded label goes just above it, in the column of lines.
    Q_PROPERTY(QQuickItem* senderLine READ senderLine WRITE setSenderLine NOTIFY inputsChanged)
    /// The reply quote's slot in that column; the tap area over the quote goes past the column.
    Q_PROPERTY(QQuickItem* quoteSlot READ quoteSlot WRITE setQuoteSlot NOTIFY inputsChanged)
    /// The marks go just before it in the footer, the delivery or retry label just after it.
    Q_PROPERTY(QQuickItem* time READ time WRITE setTime NOTIFY inputsChanged)
    Q_PROPERTY(bool selectionMode READ selectionMode WRITE setSelectionMode NOTIFY inputsChanged)
    Q_PROPERTY(bool quoteTappable READ quoteTappable WRITE setQuoteTappable NOTIFY inputsChanged)

    /// The delivery label and the reply sign, while they are there.
    Q_PROPERTY(QQuickItem* ticks READ ticks NOTIFY partsChanged)
    Q_PROPERTY(QQuickItem* swipeSign READ swipeSign NOTIFY partsChanged)

public:
    explicit BubbleParts(QObject* parent = nullptr);

    BubbleFrame* frame() const { return m_frame; }
    void setFrame(BubbleFrame* frame);
    QQuickItem* bubble() const { return m_bubble; }
    void setBubble(QQuickItem* bubble);
    QQuickItem* row() const { return m_row; }
    void setRow(QQuickItem* row);
    QQuickItem* senderLine() const { return m_senderLine; }
    void setSenderLine(QQuickItem* line);
    QQuickItem* quoteSlot() const { return m_quoteSlot; }
    void setQuoteSlot(QQuickItem* slot);
    QQuickItem* time() const { return m_time; }
    void setTime(QQuickItem* time);
    bool selectionMode() const { return m_selectionMode; }
    void setSelectionMode(bool on);
    bool quoteTappable() const { return m_quoteTappable; }
    void setQuoteTappable(bool tappable);

    QQuickItem* ticks() const { return m_parts[Ticks]; }
    QQuickItem* swipeSign() const { return m_parts[SwipeSign]; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void partsChanged();

private:
    enum Part { Forwarded, Marks, Ticks, Retry, SelectionBackground, SelectionTap, SwipeSign, QuoteTap, PartCount };
    // Where a new part goes among its parent's children.
    enum class Place { Before, After, Bottom, Top };

    template <typename Input, typename Value>
    void take(Input& input, Value value);
    void update();
    // Makes or removes one part; a new one becomes a child of `parent`, placed by `place`
    // (next to `beside`, for Before and After).
    bool show(Part part, bool shown, QQuickItem* parent, Place place, QQuickItem* beside = nullptr);
    QQuickItem* make(Part part, QQuickItem* parent, Place place, QQuickItem* beside);

    QPointer<BubbleFrame> m_frame;
    QPointer<QQuickItem> m_bubble;
    QPointer<QQuickItem> m_row;
    QPointer<QQuickItem> m_senderLine;
    QPointer<QQuickItem> m_quoteSlot;
    QPointer<QQuickItem> m_time;
    bool m_selectionMode = false;
    bool m_quoteTappable = false;
    QPointer<QQuickItem> m_parts[PartCount];
    bool m_complete = false;
};
