/*
 * Fetches a picture over http(s), decodes it at about the size asked for and keeps the result in a
 * cost-limited memory cache. load looks in the cache first, then suspends on the network reply,
 * checks the error and the byte count, compares the pixel count where the header gives one, and
 * only then decodes. The loader can be destroyed during the suspension, so its members are not
 * touched afterwards until that has been checked.
 */
#include "data/media/auth_image_loader.h"

#include "shared/images/auth_image_source.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <QCoro/QCoroNetworkReply>

namespace {

// The decoded size of the memory cache, in kibibytes.
constexpr int kAuthImageCacheKiB = 48 * 1024;

// At least 1, so a tiny picture still counts against the limit: 10x10 at 4 bytes a pixel is 400
// bytes, which would round down to 0.
int authImageCostKiB(const QImage& image)
{
    return int(std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

} // namespace

AuthImageLoader::AuthImageLoader(std::shared_ptr<QNetworkCookieJar> jar, QObject* parent)
    : QObject(parent)
    , m_jar(std::move(jar))
    , m_network(new QNetworkAccessManager(this))
    , m_cache(kAuthImageCacheKiB)
{
    // The manager adopts a jar of its own thread; this one is shared and stays with its owner.
    if (m_jar) {
        // setCookieJar can make the manager the jar's parent; restoring the old parent keeps the
        // manager from deleting a jar the shared pointer still holds.
        QObject* owner = m_jar->parent();
        m_network->setCookieJar(m_jar.get());
        m_jar->setParent(owner);
    }
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

// m_jar is released before the QObject base deletes its children, so leaving the manager to the
// base would reverse the order.
AuthImageLoader::~AuthImageLoader()
{
    // The manager must not outlive the jar it uses without owning it.
    delete m_network;
}

QString AuthImageLoader::cacheKey(const QUrl& url, QSize requested)
{
    return QStringLiteral("%1x%2 ").arg(requested.width()).arg(requested.height()) + url.toString(QUrl::FullyEncoded);
}

QCoro::Task<QImage> AuthImageLoader::load(QUrl url, QSize requested)
{
    if (!AuthImageSource::isFetchable(url))
        throw LoadError("not an http or https address");
    // Every unusable size becomes the same invalid one, so 0x0 and 200x0 share one cache entry,
    // decoded at full size.
    if (!requested.isValid() || requested.isEmpty())
        requested = QSize();
    const QString key = cacheKey(url, requested);
    if (const QImage* cached = m_cache.object(key))
        co_return *cached;

    QPointer<AuthImageLoader> self(this);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!m_jar) {
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    }
    QPointer<QNetworkReply> reply = m_network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [r = reply.data()](qint64 received, qint64) {
        if (received > kMaxBytes)
            r->abort();
    });
    co_await qCoro(reply.data()).waitForFinished();
    if (!self || !reply)
        throw LoadError("the session ended before the picture arrived");
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        // The abort in the progress handler arrives here as OperationCanceledError.
        if (reply->bytesAvailable() > kMaxBytes || reply->error() == QNetworkReply::OperationCanceledError)
            throw LoadError("the picture is too large or was cancelled");
        throw LoadError(status > 0 ? QStringLiteral("HTTP %1").arg(status).toStdString()
                                   : reply->errorString().toStdString());
    }
    // One byte past the limit is enough to tell a body of exactly kMaxBytes from a larger one.
    const QByteArray body = reply->read(kMaxBytes + 1);
    if (body.size() > kMaxBytes)
        throw LoadError("the picture is too large");

    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && qint64(full.width()) * full.height() > kMaxPixels)
        throw LoadError("the picture is too large");
    // Covers the requested size without enlarging: for 200x200, a 4000x3000 picture decodes at
    // 266x200, while 1000x100 would expand to 2000x200 and is held at 1000x100.
    if (full.isValid() && requested.isValid() && (full.width() > requested.width() || full.height() > requested.height()))
        reader.setScaledSize(full.scaled(requested, Qt::KeepAspectRatioByExpanding).boundedTo(full));
    QImage image = reader.read();
    if (image.isNull())
        throw LoadError("not a picture");
    // The cache owns this copy and deletes it at once if it costs more than the whole limit; the
    // caller still gets the picture.
    m_cache.insert(key, new QImage(image), authImageCostKiB(image));
    co_return image;
}
