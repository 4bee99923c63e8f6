/*
 * Serves PNG files from one resource folder to QML, checking the requested name before a path is
 * built from it.
 */
#include "shared/images/asset_image_provider.h"

#include <QImageReader>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QRegularExpression>

namespace {

class AssetImageProvider : public QQuickImageProvider {
public:
    AssetImageProvider()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override
    {
        // A plain file name of the folder: nothing else of the resources is reachable.
        static const QRegularExpression name(QStringLiteral("^[a-z0-9_]+\\.png$"));
        // Stays null when the name does not match or the file cannot be read; the caller then gets
        // a null image and its size.
        QImage image;
        if (name.match(id).hasMatch()) {
            QImageReader reader(QStringLiteral(":/qt/qml/Kova/assets/images/") + id, "png");
            reader.setAutoDetectImageFormat(false);
            // The picture is scaled to exactly this size, whatever its own proportions.
            if (requestedSize.isValid())
                reader.setScaledSize(requestedSize);
            image = reader.read();
        }
        if (size)
            *size = image.size();
        return image;
    }
};

} // namespace

void AssetImages::install(QQmlEngine* engine)
{
    // The engine takes ownership of the provider.
    engine->addImageProvider(kProviderId, new AssetImageProvider);
}
