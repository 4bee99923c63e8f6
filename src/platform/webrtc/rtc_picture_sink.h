#pragma once

#include <QImage>
#include <QObject>

/// A video view that paints the pictures itself (where Qt Quick renders in software): a
/// stream fed to it sets each newest frame as an image, on the sink's thread.
class RtcPictureSink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QImage picture() const { return m_picture; }
    /// A null image blanks the view.
    void setPicture(const QImage& picture);

signals:
    void pictureChanged();

private:
    QImage m_picture;
};
