#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

/// The three standard avatar sizes, for QML: `AvatarSize.Small`, `.Medium`, `.Large`.
namespace AvatarSizes {
Q_NAMESPACE
QML_NAMED_ELEMENT(AvatarSize)
enum Value { Small, Medium, Large };
Q_ENUM_NS(Value)
} // namespace AvatarSizes

/// What an avatar without a picture shows: the initials of a name on a diagonal gradient
/// whose hue is derived from the name. For QML: `AvatarStyle.initials(name)`.
class AvatarStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    /// "?" for a blank name; one word gives its first two letters, several words the first
    /// letter of the first and of the last, upper-cased. A letter is a whole user-perceived
    /// character, so an emoji or an accented letter is never cut in half.
    Q_INVOKABLE static QString initials(const QString& name);

    /// h = h * 31 + c over the UTF-16 units of the name as given ("?" when empty), keeping
    /// the low 31 bits.
    static quint32 nameHash(const QString& name);
    /// The hue in degrees (0 to 359) for a name.
    static int hueFor(const QString& name);

    /// The top-left colour of the gradient (saturation 0.55, lightness 0.55).
    Q_INVOKABLE static QColor firstColor(const QString& name);
    /// The bottom-right colour (saturation 0.60, lightness 0.40).
    Q_INVOKABLE static QColor secondColor(const QString& name);

    /// The colour of the name's gradient at `position`, from 0 (firstColor) to 1
    /// (secondColor), every channel mixed in a straight line.
    Q_INVOKABLE static QColor gradientColor(const QString& name, qreal position);

    /// HSL to RGB with every channel rounded to the nearest 0..255; hue in degrees.
    static QColor fromHsl(double hue, double saturation, double lightness);

    /// The image provider of avatar pictures: "image://kova-avatar/<id>" is the picture at
    /// the address the id carries, cut to a circle.
    static constexpr const char* kPictureProviderId = "kova-avatar";

    /// The image source an avatar shows its picture from: the provider's source for `url`
    /// when it is an absolute http or https address, else nothing (no local files, no other
    /// schemes). The address is read leniently, as the server builds it: a blank in a file
    /// name is sent as %20.
    Q_INVOKABLE static QUrl pictureSource(const QString& url);

    /// `picture` scaled to cover a square, cut about its centre, and clipped to a circle with
    /// a smooth edge (transparent outside). The square's edge is the smaller side of
    /// `requested`, or the picture's smaller side when `requested` is not a valid size.
    static QImage circlePicture(const QImage& picture, QSize requested);

    /// The edge length in pixels: `diameter` when above zero, else the size's (32, 44, 72).
    Q_INVOKABLE static qreal edgeFor(int size, qreal diameter);
    /// The initials' pixel size: 0.4 of `diameter` when above zero, else 12, 16 or 28.
    Q_INVOKABLE static qreal initialsPixelSizeFor(int size, qreal diameter);
};
