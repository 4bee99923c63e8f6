#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// A filled box with its own radius at each corner, an optional border and a soft shadow
/// below it: the back of a message bubble. The shadow needs room around the box: the box is
/// the item shrunk by `spread` on every side, so place the item over the content with
/// `anchors.margins: -spread`.
class BubbleBackground : public QQuickPaintedItem {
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

public:
    explicit BubbleBackground(QQuickItem* parent = nullptr);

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

    /// The outline of a box `rect` with the radii top-left, top-right, bottom-right and
    /// bottom-left, each limited to half the box's shorter side.
    /// How far the shadow reaches past the box: the blur and the offset, rounded up; 0 for
    /// no shadow.
    qreal spread() const;

    /// The outline of a box `rect` with the radii top-left, top-right, bottom-right and
    /// bottom-left, each limited to half the box's shorter side.
    static QPainterPath outline(const QRectF& rect, const qreal radii[4]);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    void setRadius(int corner, qreal radius);

    QColor m_color = Qt::white;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
    qreal m_radii[4] = {0, 0, 0, 0};
    QColor m_shadowColor = Qt::transparent;
    qreal m_shadowOffsetY = 0;
    qreal m_shadowBlur = 0;
};
