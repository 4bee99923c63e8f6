/*
 * Judges an avatar from the colours a window really drew, at a probe point, a corner point and the
 * middle, and answers picture, initials or neither. `read` judges a given frame, `readNow` grabs
 * one for it, and `onFrame` does so after frame swaps once `watch` has connected it. Frame count,
 * faults and history start afresh with each `watch`, while the expected pictures stay. A picture
 * must be announced with `expectPicture` before the read, else its colour is only compared with
 * the initials' disc.
 */
#include "support/harness/avatar_probe.h"

#include "shared/avatar/avatar_style.h"

#include <QThread>
#include <QtMath>

#include <algorithm>

namespace {

// Where the avatar is read, as fractions of its edge: the probe point above the initials,
// and a point inside the square but outside the circle.
constexpr qreal kProbeX = 0.5;
constexpr qreal kProbeY = 0.18;
// With an edge of 100 this is the point (8, 8), about 59 from the centre where the circle's radius
// is 50, so a round picture leaves it uncovered.
constexpr qreal kCorner = 0.08;
// The initials' disc runs its gradient from top to bottom between these two positions of
// the name's gradient.
constexpr qreal kDiscTop = 0.1464;
constexpr qreal kDiscBottom = 0.8536;

// The largest difference in a single channel, not a sum: (250, 100, 0) against (240, 104, 0) gives
// 10.
int distance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

QColor pixelAt(const QImage& frame, QPointF scenePoint)
{
    // Scene coordinates are logical units and the grab is in device pixels: at a ratio of 2 the
    // point (10.6, 4) is pixel (21, 8). A point outside the frame gives an invalid colour, whose
    // channels read as 0.
    const qreal dpr = frame.devicePixelRatio() > 0 ? frame.devicePixelRatio() : 1.0;
    const QPoint p(qFloor(scenePoint.x() * dpr), qFloor(scenePoint.y() * dpr));
    if (!frame.rect().contains(p))
        return QColor();
    return frame.pixelColor(p);
}

// White pixels of the initials in the middle of the avatar.
int whitePixels(const QImage& frame, QRectF sceneRect)
{
    const qreal dpr = frame.devicePixelRatio() > 0 ? frame.devicePixelRatio() : 1.0;
    // Rounded outwards to whole pixels, then cut to the frame so that no read goes out of range.
    // Wholly outside the frame the box is empty and the count stays 0.
    const QRect box = QRectF(sceneRect.x() * dpr, sceneRect.y() * dpr, sceneRect.width() * dpr, sceneRect.height() * dpr)
                          .toAlignedRect()
                          .intersected(frame.rect());
    int white = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            // Slightly under full white still counts, as smoothed glyph edges rarely reach 255.
            if (c.red() > 235 && c.green() > 235 && c.blue() > 235)
                ++white;
        }
    return white;
}

QString lookName(AvatarProbe::Look look)
{
    switch (look) {
    case AvatarProbe::Look::Picture:
        return QStringLiteral("picture");
    case AvatarProbe::Look::Initials:
        return QStringLiteral("initials");
    case AvatarProbe::Look::Other:
        break;
    }
    return QStringLiteral("other");
}

} // namespace

AvatarProbe::AvatarProbe(QQuickWindow* window, QObject* parent)
    : QObject(parent)
    , m_window(window)
{
}

AvatarProbe::~AvatarProbe()
{
    stop();
}

AvatarProbe::Look AvatarProbe::read(const QImage& frame, QQuickItem* avatar, QString* why) const
{
    const qreal edge = avatar->width();
    const QPointF topLeft = avatar->mapToScene(QPointF(0, 0));
    const QColor probe = pixelAt(frame, topLeft + QPointF(edge * kProbeX, edge * kProbeY));
    const QColor corner = pixelAt(frame, topLeft + QPointF(edge * kCorner, edge * kCorner));
    const QString name = avatar->property("name").toString();
    const QString url = avatar->property("imageUrl").toString();

    const auto picture = m_pictures.constFind(url);
    // The picture is tried first, and only when its colour was announced for this url. The small
    // tolerance allows for scaling and rounding.
    if (picture != m_pictures.cend() && distance(probe, *picture) <= 16) {
        // The corner must differ clearly from the picture. Were it the same colour, the picture
        // would fill the square, which counts as a fault even though the probe point matched.
        if (distance(corner, *picture) <= 40) {
            if (why)
                *why = QStringLiteral("its picture is not cut to a circle (corner %1)").arg(corner.name());
            return Look::Other;
        }
        return Look::Picture;
    }
    // The probe's height within the disc turned into a position on the name's gradient: 0.1464 +
    // 0.18 * 0.7072 is about 0.274.
    const QColor disc = AvatarStyle::gradientColor(name, kDiscTop + kProbeY * (kDiscBottom - kDiscTop));
    if (distance(probe, disc) <= 12) {
        // The middle half of the avatar, where the initials stand. Three white pixels are enough,
        // so thin letters in a small avatar still count.
        const QRectF middle(topLeft + QPointF(edge * 0.25, edge * 0.25), QSizeF(edge * 0.5, edge * 0.5));
        if (whitePixels(frame, middle) >= 3)
            return Look::Initials;
        if (why)
            *why = QStringLiteral("the gradient without initials");
        return Look::Other;
    }
    if (why)
        *why = QStringLiteral("%1 where its picture (%2) or its initials' disc (%3) belong")
                   .arg(probe.name(), picture != m_pictures.cend() ? picture->name() : QStringLiteral("none"), disc.name());
    return Look::Other;
}

AvatarProbe::Look AvatarProbe::readNow(QQuickItem* avatar, QString* why) const
{
    // The window pointer clears itself when the window is destroyed. In that case `why` is left as
    // it was.
    if (!m_window || !avatar)
        return Look::Other;
    return read(m_window->grabWindow(), avatar, why);
}

void AvatarProbe::watch(std::function<QList<QQuickItem*>()> avatars)
{
    // Drops an earlier connection first, else a second `watch` would have each frame read twice.
    stop();
    m_avatars = std::move(avatars);
    m_frames = 0;
    m_faults.clear();
    m_history.clear();
    if (!m_window)
        return;
    // Direct: the frame is read before the event loop can change what the next one shows.
    m_connection = connect(m_window, &QQuickWindow::frameSwapped, this, &AvatarProbe::onFrame, Qt::DirectConnection);
}

void AvatarProbe::stop()
{
    disconnect(m_connection);
    m_connection = {};
}

void AvatarProbe::onFrame()
{
    // A direct connection runs on the thread that emits the signal, so the items and the records
    // are left alone until the queued call arrives on this object's thread.
    if (QThread::currentThread() != thread()) {
        // A threaded render loop: read the window as soon as the UI thread can.
        QMetaObject::invokeMethod(this, &AvatarProbe::onFrame, Qt::QueuedConnection);
        return;
    }
    if (m_grabbing || !m_window || !m_avatars)
        return;
    // Asked anew for each frame, because items can come and go between frames. A frame without
    // avatars is neither grabbed nor counted.
    const QList<QQuickItem*> avatars = m_avatars();
    if (avatars.isEmpty())
        return;
    m_grabbing = true; // a grab draws the scene again, which may announce a frame of its own
    const QImage frame = m_window->grabWindow();
    m_grabbing = false;
    ++m_frames;
    for (QQuickItem* avatar : avatars) {
        QString why;
        const Look look = read(frame, avatar, &why);
        const QString name = avatar->property("name").toString();
        if (look == Look::Other)
            m_faults << QStringLiteral("frame %1, %2: %3").arg(m_frames).arg(name, why);
        QStringList& seen = m_history[name];
        // Only changes are kept: initials, initials, picture becomes "initials", "picture", while
        // a flicker back adds a third entry. Avatars with the same name share one list.
        if (seen.isEmpty() || seen.last() != lookName(look))
            seen << lookName(look);
    }
}

bool AvatarProbe::wholeOnScreen(QQuickItem* avatar)
{
    if (!avatar || !avatar->isVisible() || !avatar->window() || avatar->width() <= 0)
        return false;
    const QRectF rect = avatar->mapRectToScene(QRectF(0, 0, avatar->width(), avatar->height()));
    if (!QRectF(QPointF(0, 0), avatar->window()->size()).contains(rect))
        return false;
    // Wholly opaque (not fading in or out with a page) and inside every clip above it.
    for (QQuickItem* item = avatar; item; item = item->parentItem()) {
        // An item's opacity property does not include its parents' opacity, so the whole chain is
        // walked up to the root.
        if (item->opacity() < 1)
            return false;
        // The avatar's own clip is not tested against itself. The half unit of slack absorbs
        // fractional layout: with a clip starting at 40, an avatar starting at 39.7 still passes.
        if (item != avatar && item->clip()
            && !item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect))
            return false;
    }
    return true;
}

QList<QQuickItem*> AvatarProbe::avatarsUnder(QQuickItem* root)
{
    QList<QQuickItem*> found;
    if (!root || !root->isVisible())
        return found;
    const QMetaObject* meta = root->metaObject();
    // Recognised by its properties rather than its class. The search stops at an avatar, so its
    // inner items are not visited, and a hidden item above ends the search for its whole subtree.
    if (meta->indexOfProperty("initials") >= 0 && meta->indexOfProperty("pictureSource") >= 0) {
        if (wholeOnScreen(root))
            found << root;
        return found;
    }
    for (QQuickItem* child : root->childItems())
        found << avatarsUnder(child);
    return found;
}
