/*
 * Keeps encoded report pictures in a map guarded by a mutex and decodes one each time the engine's
 * image provider is asked for it. Models on the same engine reach the same map through that
 * provider.
 */
#include "screens/viewers/report_image_store.h"

#include <QQmlEngine>

std::shared_ptr<ReportImageStore> ReportImageStore::forEngine(QQmlEngine* engine)
{
    if (!engine)
        return std::make_shared<ReportImageStore>();
    const QString id = QString::fromLatin1(kProviderId);
    // Reusing the installed provider keeps pictures already stored reachable; adding another under
    // the same id would replace it.
    if (auto* existing = dynamic_cast<ReportImageProvider*>(engine->imageProvider(id)))
        return existing->store();
    auto store = std::make_shared<ReportImageStore>();
    engine->addImageProvider(id, new ReportImageProvider(store));
    return store;
}

void ReportImageStore::put(const QString& id, const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    m_bytes.insert(id, bytes);
}

void ReportImageStore::removeScope(const QString& scope)
{
    QMutexLocker lock(&m_mutex);
    // The slash ends the scope, so removing "a1" leaves "a10/x" alone.
    const QString prefix = scope + QLatin1Char('/');
    m_bytes.removeIf([&](const auto& entry) { return entry.key().startsWith(prefix); });
}

QImage ReportImageStore::image(const QString& id) const
{
    QByteArray bytes;
    {
        // The lock covers only the lookup, so a slow decode does not hold up other callers.
        QMutexLocker lock(&m_mutex);
        bytes = m_bytes.value(id);
    }
    if (bytes.isEmpty())
        return {};
    return QImage::fromData(bytes);
}

ReportImageProvider::ReportImageProvider(std::shared_ptr<ReportImageStore> store)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_store(std::move(store))
{
}

QImage ReportImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    QImage image = m_store->image(id);
    // A 400x200 picture requested at 100x100 comes out as 100x50; a request with a zero side is
    // not scaled.
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}
