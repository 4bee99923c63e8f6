#pragma once

#include "bubble_frame.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/// A filled box with its own radius at each corner, an optional border and a soft shadow
/// below it: the back of a message bubble. The shadow needs room around the box: the box is
/// the item shrunk by `spread` on every side, so place the item over the content with
/// `anchors.margins: -spread`.
///
/// A chat shows many bubbles of few looks, so the look is painted once per window into a
/// small nine-patch texture (corners as drawn, edges and middle stretched) that every bubble
/// of that look shares; a bubble itself paints nothing.
class BubbleBackground : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY changed)
    Q_PROPERTY(qreal radiusTopLeft READ radiusTopLeft WRITE setRadiusTopLeft NOTIFY changed)
    Q_PROPERTY(qreal radiusTopRight READ radiusTopRight WRITE setRadiusTopRight NOTIFY changed)
    Q_PROPERTY(qreal radiusBottomRight READ radiusBottomRight WRITE setRadiusBottomRight NOTIFY changed)
    Q_PROPERTY(qreal radiusBottomLeft READ radiusBottomLeft WRITE setRadiusBottomLeft NOTIFY changed)
    Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor NOTIFY changed)
    Q_PROPERTY(qreal shadowOffsetY READ shadowOffsetY WRITE setShadowOffsetY NOTIFY changed)
    Q_PROPERTY(qreal shadowBlur READ shadowBlur WRITE setShadowBlur NOTIFY changed)
    Q_PROPERTY(qreal spread READ spread NOTIFY changed)
    /// The bubble frame whose look (fill, border, corners, shadow) the background takes and
    /// follows, in place of setting each of those one by one: a chat makes many bubbles,
    /// and one link costs less to make than eleven bindings.
    Q_PROPERTY(BubbleFrame* look READ look WRITE setLook NOTIFY lookChanged)

public:
    explicit BubbleBackground(QQuickItem* parent = nullptr);
    ~BubbleBackground() override;

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);
    qreal radiusTopLeft() const { return m_radii[0]; }
    void setRadiusTopLeft(qreal radius) { setRadius(0, radius); }
    qreal radiusTopRight() const { return m_radii[1]; }
    void setRadiusTopRight(qreal radius) { setRadius(1, radius); }
    qreal radiusBottomRight() const { return m_radii[2]; }
    void setRadiusBottomRight(qreal radius) { setRadius(2, radius); }
    qreal radiusBottomLeft() const { return m_radii[3]; }
    void setRadiusBottomLeft(qreal radius) { setRadius(3, radius); }
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& color);
    qreal shadowOffsetY() const { return m_shadowOffsetY; }
    void setShadowOffsetY(qreal offset);
    qreal shadowBlur() const { return m_shadowBlur; }
    void setShadowBlur(qreal blur);

    BubbleFrame* look() const { return m_look; }
    void setLook(BubbleFrame* look);

    /// How far the shadow reaches past the box: the blur and the offset, rounded up; 0 for
    /// no shadow.
    qreal spread() const;

    /// The outline of a box `rect` with the radii top-left, top-right, bottom-right and
    /// bottom-left, each limited to half the box's shorter side.
    static QPainterPath outline(const QRectF& rect, const qreal radii[4]);

    /// The edge of a nine-patch corner, in logical pixels: the shadow's spread, the largest
    /// radius and a little room, so that the middle row and column hold only straight edges.
    qreal patchCorner() const;
    /// The nine-patch of this look: a square of 2 * patchCorner() + 1 logical pixels with
    /// the box drawn `spread` inside its edges, at `devicePixelRatio`.
    QImage patchImage(qreal devicePixelRatio) const;

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

signals:
    void changed();
    void lookChanged();

private:
    void setRadius(int corner, qreal radius);
    void takeLook();
    void paintBox(QPainter* painter, const QRectF& box) const;
    QString lookKey(qreal devicePixelRatio) const;

    QColor m_color = Qt::white;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
    qreal m_radii[4] = {0, 0, 0, 0};
    QColor m_shadowColor = Qt::transparent;
    qreal m_shadowOffsetY = 0;
    qreal m_shadowBlur = 0;
    QPointer<BubbleFrame> m_look;
};
