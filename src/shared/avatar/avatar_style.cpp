/*
 * Derives what an avatar shows from its name, size and picture address, in static functions that
 * keep no state between calls. A name runs through nameHash to hueFor, and fromHsl turns that hue
 * into the two ends of the gradient that gradientColor mixes; the same name therefore gets the
 * same colours everywhere. Initials and sizes are worked out separately, and circlePicture
 * prepares a loaded picture for display.
 */
#include "shared/avatar/avatar_style.h"

#include "shared/images/auth_image_source.h"

#include <QBrush>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

// The first `count` user-perceived characters of `word`.
QString avatarLeadingGraphemes(const QString& word, int count)
{
    // The finder starts at 0 and returns -1 once past the end, so a word shorter than `count`
    // comes back whole: "a" with a count of 2 gives "a".
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return word.left(end);
}

} // namespace

QString AvatarStyle::initials(const QString& name)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // "maria da silva" gives "MS" and "ana" gives "AN". Upper-casing comes last and may lengthen
    // the text, as "ß" becomes "SS".
    const QStringList words = trimmed.split(spaces, Qt::SkipEmptyParts);
    if (words.size() == 1)
        return avatarLeadingGraphemes(words.first(), 2).toUpper();
    return (avatarLeadingGraphemes(words.first(), 1) + avatarLeadingGraphemes(words.last(), 1)).toUpper();
}

quint32 AvatarStyle::nameHash(const QString& name)
{
    const QString source = name.isEmpty() ? QStringLiteral("?") : name;
    // "Ab" gives 65 * 31 + 98 = 2113, and so hue 313. Unsigned wrap-around does no harm, since the
    // mask keeps only low bits. The name is neither trimmed nor case-folded, so "ana" and "Ana"
    // may differ in colour; changing this formula recolours existing names.
    quint32 h = 0;
    for (const QChar c : source)
        h = (h * 31u + c.unicode()) & 0x7FFFFFFFu;
    return h;
}

int AvatarStyle::hueFor(const QString& name)
{
    return int(nameHash(name) % 360u);
}

QColor AvatarStyle::firstColor(const QString& name)
{
    return fromHsl(hueFor(name), 0.55, 0.55);
}

QColor AvatarStyle::secondColor(const QString& name)
{
    return fromHsl(hueFor(name), 0.60, 0.40);
}

QColor AvatarStyle::gradientColor(const QString& name, qreal position)
{
    const QColor a = firstColor(name);
    const QColor b = secondColor(name);
    const auto mix = [position](float from, float to) { return from + (to - from) * float(position); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

QColor AvatarStyle::fromHsl(double hue, double saturation, double lightness)
{
    // Hue 313 with 0.55 and 0.55: c = 0.495, h = 5.217, x = 0.388 and m = 0.3025. The last branch
    // applies, so the channels are 0.7975, 0.3025 and 0.690, which gives (203, 77, 176).
    const double c = (1.0 - std::fabs(2.0 * lightness - 1.0)) * saturation;
    // The inner fmod keeps the sign of a negative hue, so a full turn is added and the outer one
    // folds it back: -60 becomes 300, so h = 5. The result stays below 6.
    const double h = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 60.0;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    const double m = lightness - c / 2.0;
    double r = 0, g = 0, b = 0;
    if (h < 1) {
        r = c; g = x;
    } else if (h < 2) {
        r = x; g = c;
    } else if (h < 3) {
        g = c; b = x;
    } else if (h < 4) {
        g = x; b = c;
    } else if (h < 5) {
        r = x; b = c;
    } else {
        r = c; b = x;
    }
    const auto channel = [m](double v) { return int(std::lround(std::clamp((v + m) * 255.0, 0.0, 255.0))); };
    return QColor(channel(r), channel(g), channel(b));
}

QUrl AvatarStyle::pictureSource(const QString& url)
{
    const QUrl target(url.trimmed(), QUrl::TolerantMode);
    return AuthImageSource::isFetchable(target) ? AuthImageSource::sourceFor(kPictureProviderId, target) : QUrl();
}

QImage AvatarStyle::circlePicture(const QImage& picture, QSize requested)
{
    if (picture.isNull())
        return {};
    // A request of 100 by 60 gives an edge of 60; one with a zero or negative side falls back to
    // the picture's own smaller side.
    const int edge = requested.isValid() && !requested.isEmpty() ? std::min(requested.width(), requested.height())
                                                                 : std::min(picture.width(), picture.height());
    // The picture covering the square, its longer side cut about the centre.
    QImage square(edge, edge, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before painting.
    square.fill(Qt::transparent);
    {
        // The block ends this painter before `square` becomes a brush below.
        QPainter painter(&square);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The larger ratio covers the square: 200 by 100 with an edge of 50 takes 0.5, is drawn
        // 100 by 50 and starts at x = -25, which cuts 25 from each side.
        const qreal scale = std::max(qreal(edge) / picture.width(), qreal(edge) / picture.height());
        const QSizeF drawn(picture.width() * scale, picture.height() * scale);
        painter.drawImage(QRectF(QPointF((edge - drawn.width()) / 2, (edge - drawn.height()) / 2), drawn), picture);
    }
    // Filled into an antialiased circle (a clip path would leave a jagged edge).
    QImage circle(edge, edge, QImage::Format_ARGB32_Premultiplied);
    circle.fill(Qt::transparent);
    QPainter painter(&circle);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The brush pattern starts at the painter's origin, so the square lines up with the circle
    // drawn at (0, 0).
    painter.setBrush(QBrush(square));
    painter.drawEllipse(QRectF(0, 0, edge, edge));
    return circle;
}

qreal AvatarStyle::edgeFor(int size, qreal diameter)
{
    // A diameter of zero or less means "not set". The default branch serves Medium and also any
    // number outside the enum, since `size` is a plain int.
    if (diameter > 0)
        return diameter;
    switch (size) {
    case AvatarSizes::Small:
        return 32;
    case AvatarSizes::Large:
        return 72;
    default:
        return 44;
    }
}

qreal AvatarStyle::initialsPixelSizeFor(int size, qreal diameter)
{
    if (diameter > 0)
        return 0.4 * diameter;
    switch (size) {
    case AvatarSizes::Small:
        return 12;
    case AvatarSizes::Large:
        return 28;
    default:
        return 16;
    }
}
