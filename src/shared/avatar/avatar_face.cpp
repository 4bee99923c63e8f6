/*
 * Paints the initials disc as an image node in the window's scene graph. The setters store a
 * value, emit its signals and, when the disc's look depends on it, call update(); Qt then calls
 * updatePaintNode, which asks WindowTextures for the texture under lookKey and hands over
 * faceImage as the way to paint it. All sizes come from AvatarStyle through m_size and m_diameter,
 * so the item, the image and the font follow the same two values. The picture address is only
 * turned into a source here, never drawn.
 */
#include "shared/avatar/avatar_face.h"

#include "shared/avatar/avatar_style.h"
#include "shared/images/window_textures.h"

#include <QGlyphRun>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QTextLayout>

#include <cmath>

AvatarFace::AvatarFace(QQuickItem* parent)
    : QQuickItem(parent)
    , m_initials(AvatarStyle::initials(QString()))
{
    // Without this flag Qt never calls updatePaintNode and the item stays invisible.
    setFlag(ItemHasContents, true);
    // Gives the implicit size before any property is set: 44 by 44 with the default members.
    sizeWasSet();
}

void AvatarFace::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    m_initials = AvatarStyle::initials(name);
    emit nameChanged();
    update();
}

void AvatarFace::setImageUrl(const QString& url)
{
    if (url == m_imageUrl)
        return;
    m_imageUrl = url;
    m_pictureSource = AvatarStyle::pictureSource(url);
    // No update() here, because the address does not change the disc.
    emit imageUrlChanged();
}

void AvatarFace::setSize(int size)
{
    if (size == m_size)
        return;
    m_size = size;
    sizeWasSet();
}

void AvatarFace::setDiameter(qreal diameter)
{
    if (diameter == m_diameter)
        return;
    m_diameter = diameter;
    sizeWasSet();
}

void AvatarFace::sizeWasSet()
{
    // Edge and font size both derive from size and diameter, so both signals go out, even when the
    // edge stays the same (a new size while a diameter is in force).
    const qreal e = edge();
    setImplicitSize(e, e);
    emit sizeChanged();
    emit lookChanged();
    update();
}

void AvatarFace::setFontFamily(const QString& family)
{
    if (family == m_fontFamily)
        return;
    m_fontFamily = family;
    emit lookChanged();
    update();
}

void AvatarFace::setInitialsShown(bool shown)
{
    if (shown == m_initialsShown)
        return;
    m_initialsShown = shown;
    emit lookChanged();
    update();
}

qreal AvatarFace::edge() const
{
    return AvatarStyle::edgeFor(m_size, m_diameter);
}

QColor AvatarFace::firstColor() const
{
    return AvatarStyle::firstColor(m_name);
}

QFont AvatarFace::initialsFont() const
{
    // A diameter of 36 gives 14.4, so 14 pixels; a diameter of 1 gives 0.4, which rounds to 0 and
    // is raised to 1, because Qt refuses a pixel size of zero.
    QFont font(m_fontFamily);
    // As a QML font takes it: whole pixels, rounded.
    font.setPixelSize(std::max(1, int(std::lround(AvatarStyle::initialsPixelSizeFor(m_size, m_diameter)))));
    font.setWeight(QFont::DemiBold);
    return font;
}

void AvatarFace::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The node's rectangle is relative to the item, so a mere move needs no new node; a resize
    // does, to centre the disc again.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QString AvatarFace::lookKey(qreal devicePixelRatio, bool antialiased) const
{
    // The hue stands in for the name: both gradient colours depend on it alone, so two names with
    // equal initials and equal hue can share a texture.
    return QStringLiteral("avatar|%1|%2|%3|%4|%5|%6")
        .arg(m_initials)
        .arg(AvatarStyle::hueFor(m_name))
        .arg(edge())
        .arg(m_fontFamily)
        .arg(devicePixelRatio)
        .arg(antialiased ? 1 : 0);
}

QImage AvatarFace::faceImage(qreal devicePixelRatio, bool antialiased) const
{
    const int side = std::max(1, int(std::round(edge())));
    // Rounded up so that a fractional ratio never cuts the last row or column: 33 at 1.25 is
    // 41.25, so 42 pixels. The painter's scale lets everything below work in logical units.
    const int pixels = int(std::ceil(side * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(devicePixelRatio, devicePixelRatio);

    // The disc: top to bottom over the colours the name's corner-to-corner gradient shows
    // inside a circle.
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, side));
    // A circle inside a square covers 1/√2 (0.7071) of the diagonal, which leaves 0.1464 at each
    // end; hence the two positions 0.1464 and 0.8536.
    gradient.setColorAt(0, AvatarStyle::gradientColor(m_name, 0.1464));
    gradient.setColorAt(1, AvatarStyle::gradientColor(m_name, 0.8536));
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    const qreal radius = std::floor(side / 2.0);
    painter.drawRoundedRect(QRectF(0, 0, side, side), radius, radius);

    // The initials, one line centred both ways.
    QTextLayout layout(m_initials, initialsFont());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        // The centring option works within the line's width, so the line must span the whole side.
        line.setLineWidth(side);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (line.isValid()) {
        const QPointF origin(0, (side - line.height()) / 2);
        painter.setPen(Qt::white);
        for (const QGlyphRun& run : layout.glyphRuns())
            painter.drawGlyphRun(origin, run);
    }
    return image;
}

QSGNode* AvatarFace::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QQuickWindow* w = window();
    if (!w || !m_initialsShown || width() <= 0 || height() <= 0) {
        // Returning nullptr takes the node out of the scene, and the old one belongs to this
        // method, so it is deleted first.
        delete old;
        return nullptr;
    }
    const qreal dpr = w->effectiveDevicePixelRatio();
    const bool antialiased = w->rendererInterface()->graphicsApi() != QSGRendererInterface::Software;
    QSGTexture* texture =
        WindowTextures::texture(w, lookKey(dpr, antialiased), [this, dpr, antialiased] { return faceImage(dpr, antialiased); });
    auto* node = static_cast<QSGImageNode*>(old);
    if (!node) {
        node = w->createImageNode();
        // Other avatars may show the same texture, so deleting this node must not delete it.
        node->setOwnsTexture(false);
        node->setFiltering(QSGTexture::Linear);
    }
    node->setTexture(texture);
    // The same rounding as in faceImage, so the texture is shown at the size it was painted for.
    // The position is rounded too, to avoid blur: a width of 51 with a side of 44 gives 3.5, so 4.
    const qreal side = std::max(1.0, std::round(edge()));
    node->setRect(QRectF(std::round((width() - side) / 2), std::round((height() - side) / 2), side, side));
    return node;
}
