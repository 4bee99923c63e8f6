#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

/// The item under `Avatar`: the initials of `name` on the name's gradient disc, `edge` pixels
/// across (from `size`, or `diameter` when above zero), centred in the item. Lists show many
/// avatars of few names, so the disc with its initials is painted once per window and look
/// into a texture that every avatar of that look shares; an avatar itself makes no text or
/// gradient. The disc is drawn as each renderer draws a rounded rectangle with a gradient:
/// with a smooth edge on the graphics card, pixel by pixel in the software renderer.
class AvatarFace : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged REQUIRED)
    Q_PROPERTY(QString imageUrl READ imageUrl WRITE setImageUrl NOTIFY imageUrlChanged)
    Q_PROPERTY(int size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(qreal diameter READ diameter WRITE setDiameter NOTIFY sizeChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY lookChanged)
    /// Off while the picture covers the initials.
    Q_PROPERTY(bool initialsShown READ initialsShown WRITE setInitialsShown NOTIFY lookChanged)

    Q_PROPERTY(qreal edge READ edge NOTIFY sizeChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY nameChanged)
    Q_PROPERTY(QColor firstColor READ firstColor NOTIFY nameChanged)
    /// The font the initials are drawn in.
    Q_PROPERTY(QFont initialsFont READ initialsFont NOTIFY lookChanged)
    /// Where the picture is loaded from ("kova-avatar" provider); empty without a usable address.
    Q_PROPERTY(QUrl pictureSource READ pictureSource NOTIFY imageUrlChanged)

public:
    explicit AvatarFace(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString imageUrl() const { return m_imageUrl; }
    void setImageUrl(const QString& url);
    int size() const { return m_size; }
    void setSize(int size);
    qreal diameter() const { return m_diameter; }
    void setDiameter(qreal diameter);
    QString fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString& family);
    bool initialsShown() const { return m_initialsShown; }
    void setInitialsShown(bool shown);

    qreal edge() const;
    QString initials() const { return m_initials; }
    QColor firstColor() const;
    QFont initialsFont() const;
    QUrl pictureSource() const { return m_pictureSource; }

    /// The disc with its initials, `edge` logical pixels square at `devicePixelRatio`; its
    /// edge smooth or not (`antialiased`).
    QImage faceImage(qreal devicePixelRatio, bool antialiased) const;

signals:
    void nameChanged();
    void imageUrlChanged();
    void sizeChanged();
    void lookChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void sizeWasSet();
    QString lookKey(qreal devicePixelRatio, bool antialiased) const;

    QString m_name;
    QString m_initials;
    QString m_imageUrl;
    QUrl m_pictureSource;
    int m_size = 1; // AvatarSize.Medium
    qreal m_diameter = -1;
    QString m_fontFamily;
    bool m_initialsShown = true;
};
