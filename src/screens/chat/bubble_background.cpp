/*
 * Paints a rounded box with an optional border and soft shadow, stretched to any size from one
 * small image. The setters and takeLook() store the look and emit changed(), which schedules a
 * repaint. updatePaintNode() then asks for a texture under lookKey(), with patchImage() to draw it
 * through paintBox() and outline(), and spreads it over nine patches whose corners keep their size
 * while the middles stretch. The item's size is not in the key, so boxes of different sizes can
 * share a texture. The visible box lies spread() inside the item's edges, which leaves room for
 * the shadow.
 */
#include "bubble_background.h"

#include "shared/images/window_textures.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>

BubbleBackground::BubbleBackground(QQuickItem* parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph never calls updatePaintNode(), and update() would have no
    // effect.
    setFlag(ItemHasContents, true);
    connect(this, &BubbleBackground::changed, this, [this] { update(); });
}

BubbleBackground::~BubbleBackground() = default;

void BubbleBackground::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone needs no repaint, since the patches are placed relative to the item.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

namespace {

// Each stores a value of the look and says whether it changed, so that a setter and the
// frame's look taken whole report a change the same way.
bool assignColor(QColor& to, const QColor& value)
{
    if (to == value)
        return false;
    to = value;
    return true;
}

bool assignLength(qreal& to, qreal value)
{
    // qFuzzyCompare() is unreliable when one side is zero, so both are shifted by one: 0 against
    // 0.5 is compared as 1 against 1.5.
    if (qFuzzyCompare(to + 1, value + 1))
        return false;
    to = value;
    return true;
}

// Negative lengths become 0, and so does NaN, because the comparison inside std::max fails and the
// first argument wins. The shadow offset skips this, as a negative one moves the shadow up.
qreal atLeastZero(qreal value) { return std::max<qreal>(0, value); }

} // namespace

void BubbleBackground::setColor(const QColor& color)
{
    if (assignColor(m_color, color))
        emit changed();
}

void BubbleBackground::setBorderColor(const QColor& color)
{
    if (assignColor(m_borderColor, color))
        emit changed();
}

void BubbleBackground::setBorderWidth(qreal width)
{
    if (assignLength(m_borderWidth, atLeastZero(width)))
        emit changed();
}

// The corner must be 0 to 3, clockwise from the top left: top left, top right, bottom right,
// bottom left. takeLook() and outline() count the same way.
void BubbleBackground::setRadius(int corner, qreal radius)
{
    if (assignLength(m_radii[corner], atLeastZero(radius)))
        emit changed();
}

void BubbleBackground::setShadowColor(const QColor& color)
{
    if (assignColor(m_shadowColor, color))
        emit changed();
}

void BubbleBackground::setShadowOffsetY(qreal offset)
{
    if (assignLength(m_shadowOffsetY, offset))
        emit changed();
}

void BubbleBackground::setShadowBlur(qreal blur)
{
    if (assignLength(m_shadowBlur, atLeastZero(blur)))
        emit changed();
}

void BubbleBackground::setLook(BubbleFrame* look)
{
    if (look == m_look)
        return;
    // The former frame is disconnected so that its later changes no longer repaint this item. A
    // null look keeps the values last taken.
    if (m_look)
        disconnect(m_look, nullptr, this, nullptr);
    m_look = look;
    if (m_look) {
        connect(m_look, &BubbleFrame::lookChanged, this, &BubbleBackground::takeLook);
        takeLook();
    }
    emit lookChanged();
}

// The frame's look, taken whole: those who follow the background hear of it once.
void BubbleBackground::takeLook()
{
    const BubbleFrame& look = *m_look;
    // Every value is stored, then one notice.
    bool moved = assignColor(m_color, look.fill());
    // The |= form always runs its right side. With || the first change would stop the remaining
    // values from being stored.
    moved |= assignColor(m_borderColor, look.borderColor());
    moved |= assignLength(m_borderWidth, atLeastZero(look.borderWidth()));
    moved |= assignLength(m_radii[0], atLeastZero(look.radiusTopLeft()));
    moved |= assignLength(m_radii[1], atLeastZero(look.radiusTopRight()));
    moved |= assignLength(m_radii[2], atLeastZero(look.radiusBottomRight()));
    moved |= assignLength(m_radii[3], atLeastZero(look.radiusBottomLeft()));
    moved |= assignColor(m_shadowColor, look.shadowColor());
    moved |= assignLength(m_shadowOffsetY, look.shadowOffsetY());
    moved |= assignLength(m_shadowBlur, atLeastZero(look.shadowBlur()));
    if (moved)
        emit changed();
}

// The margin the shadow needs on each side, equal all round. A blur of 6.5 with an offset of -2
// gives 9; a fully transparent shadow needs none.
qreal BubbleBackground::spread() const
{
    if (m_shadowColor.alpha() == 0)
        return 0;
    return std::ceil(m_shadowBlur + std::abs(m_shadowOffsetY));
}

QPainterPath BubbleBackground::outline(const QRectF& rect, const qreal radii[4])
{
    // A radius is cut to half the shorter side so that neighbouring arcs cannot overlap: in a 40
    // by 20 box, 16 becomes 10.
    const qreal limit = std::min(rect.width(), rect.height()) / 2;
    const qreal tl = std::min(radii[0], limit);
    const qreal tr = std::min(radii[1], limit);
    const qreal br = std::min(radii[2], limit);
    const qreal bl = std::min(radii[3], limit);
    QPainterPath path;
    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    // Qt measures angles anticlockwise, so -90 turns clockwise, in the direction of the path. At
    // radius 0 the two straight edges already meet in the corner and no arc is needed.
    if (tr > 0)
        path.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(rect.left() + bl, rect.bottom());
    if (bl > 0)
        path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(rect.left(), rect.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

qreal BubbleBackground::patchCorner() const
{
    // One size serves all four corners, so the largest radius decides. The 2 extra units keep the
    // end of the curve out of the stretched middle: spread 9 and radius 16 give 27.
    return spread() + *std::max_element(m_radii, m_radii + 4) + 2;
}

QImage BubbleBackground::patchImage(qreal devicePixelRatio) const
{
    const qreal corner = patchCorner();
    // Two corners and a middle one unit wide, the part that gets stretched. A corner of 27 gives
    // 55 units, or 83 pixels at a ratio of 1.5, rounded up from 82.5.
    const qreal edge = 2 * corner + 1;
    const int pixels = int(std::ceil(edge * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the margin around the box must stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(devicePixelRatio, devicePixelRatio);
    const qreal s = spread();
    paintBox(&painter, QRectF(s, s, edge - 2 * s, edge - 2 * s));
    return image;
}

// The look's fields as they are, packed into the characters of the key: every bubble asks
// for its texture by this key, so it is made without formatting numbers.
QString BubbleBackground::lookKey(qreal devicePixelRatio) const
{
    struct Fields {
        // Only three colours are used. The fourth slot stays zero and fills the gap before the
        // 8-byte values, which could otherwise be padding with arbitrary bytes that make equal
        // looks differ.
        quint32 colours[4];
        qreal values[8];
    } fields{};
    fields.colours[0] = m_color.rgba();
    fields.colours[1] = m_borderColor.rgba();
    fields.colours[2] = m_shadowColor.rgba();
    fields.values[0] = m_borderWidth;
    std::copy(m_radii, m_radii + 4, fields.values + 1);
    fields.values[5] = m_shadowOffsetY;
    fields.values[6] = m_shadowBlur;
    // Everything patchImage() depends on has to be in the key, the pixel ratio included; a new
    // painted property left out here would let two different looks share a texture.
    fields.values[7] = devicePixelRatio;
    static_assert(sizeof(Fields) % sizeof(QChar) == 0);
    QString key = QStringLiteral("bubble|");
    // The length is passed explicitly because the packed bytes contain zeros. The result is fit
    // only for comparison, not for display.
    key.append(reinterpret_cast<const QChar*>(&fields), qsizetype(sizeof(Fields) / sizeof(QChar)));
    return key;
}

QSGNode* BubbleBackground::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QQuickWindow* w = window();
    if (!w || width() <= 0 || height() <= 0) {
        // The old node belongs to this function, so it must be deleted when null is returned in
        // its place.
        delete old;
        return nullptr;
    }
    const qreal dpr = w->effectiveDevicePixelRatio();
    QSGTexture* texture = WindowTextures::texture(w, lookKey(dpr), [this, dpr] { return patchImage(dpr); });

    QSGNode* node = old;
    if (!node) {
        node = new QSGNode;
        for (int i = 0; i < 9; ++i) {
            QSGImageNode* patch = w->createImageNode();
            // The texture can serve several patches and items, so deleting one node must not
            // delete it.
            patch->setOwnsTexture(false);
            patch->setFiltering(QSGTexture::Nearest);
            node->appendChildNode(patch);
        }
    }

    // Columns and rows: a corner, the stretched middle, a corner; in the texture and on
    // the item.
    const qreal corner = patchCorner();
    // An item narrower than two corners squeezes them: at width 40 a corner of 27 is drawn 20 wide
    // and the middle column has no width.
    const qreal cornerW = std::min(corner, width() / 2);
    const qreal cornerH = std::min(corner, height() / 2);
    const qreal texCorner = corner * dpr;
    const qreal texSize = texture->textureSize().width();
    // Source positions are in texture pixels. A corner of 27 at ratio 2 gives 0, 54, 56 and 110,
    // the middle being one unit, or two pixels, wide.
    const qreal srcX[4] = {0, texCorner, texCorner + dpr, texSize};
    const qreal srcY[4] = {0, texCorner, texCorner + dpr, qreal(texture->textureSize().height())};
    const qreal dstX[4] = {0, cornerW, width() - cornerW, width()};
    const qreal dstY[4] = {0, cornerH, height() - cornerH, height()};
    // The children are visited in the order they were appended, row by row, so the loops must
    // cover exactly the nine created above.
    QSGNode* child = node->firstChild();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col, child = child->nextSibling()) {
            auto* patch = static_cast<QSGImageNode*>(child);
            // Set on every pass, since a new look or pixel ratio brings another texture to the
            // existing nodes.
            patch->setTexture(texture);
            patch->setSourceRect(QRectF(srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]));
            patch->setRect(QRectF(dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]));
        }
    }
    return node;
}

void BubbleBackground::paintBox(QPainter* painter, const QRectF& box) const
{
    if (box.width() <= 0 || box.height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The shadow: the outline grown step by step, each step fainter, below the box.
    if (spread() > 0 && m_shadowColor.alpha() > 0) {
        // A blur of 6 gives six layers, each with a sixth of the alpha, grown by 5.5 down to 0.5.
        // They overlap most near the box, so the shadow fades outwards.
        const int steps = std::max(1, int(std::ceil(m_shadowBlur)));
        QColor layer = m_shadowColor;
        layer.setAlphaF(m_shadowColor.alphaF() / float(steps));
        painter->setPen(Qt::NoPen);
        painter->setBrush(layer);
        for (int i = steps; i >= 1; --i) {
            const qreal grow = m_shadowBlur * qreal(i) / qreal(steps) - 0.5;
            const QRectF r = box.translated(0, m_shadowOffsetY).adjusted(-grow, -grow, grow, grow);
            const qreal radii[4] = {m_radii[0] + grow, m_radii[1] + grow, m_radii[2] + grow, m_radii[3] + grow};
            painter->drawPath(outline(r, radii));
        }
    }

    const QPainterPath shape = outline(box, m_radii);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    painter->drawPath(shape);
    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        // A pen is centred on its path, so the path is moved in by half the width to keep the
        // border inside the box. A width of 2 moves it by 1 and turns a radius of 16 into 15.
        const qreal half = m_borderWidth / 2;
        const qreal radii[4] = {std::max<qreal>(0, m_radii[0] - half), std::max<qreal>(0, m_radii[1] - half),
                                std::max<qreal>(0, m_radii[2] - half), std::max<qreal>(0, m_radii[3] - half)};
        QPen pen(m_borderColor, m_borderWidth);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(outline(box.adjusted(half, half, -half, -half), radii));
    }
}
