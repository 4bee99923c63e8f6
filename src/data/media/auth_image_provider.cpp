/*
 * Bridges the engine's loading thread and the thread on which pictures are fetched.
 * requestImageResponse returns a response and queues the work; the queued call obtains a loader
 * and starts fetchAuthImage, which ends in finishAuthImage. The result travels through an
 * AuthImageExchange, owned jointly by both sides and guarded by its mutex, so the response and the
 * fetch may end in either order.
 */
#include "data/media/auth_image_provider.h"

#include "core/async/detached.h"
#include "data/media/auth_image_loader.h"
#include "shared/images/auth_image_source.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QQuickTextureFactory>

namespace {

// What a request and its response share across the two threads.
struct AuthImageExchange {
    QMutex mutex;
    QImage image;
    QString error;
    QQuickImageResponse* response = nullptr; // null once the engine dropped it
};

class AuthImageResponse : public QQuickImageResponse {
public:
    explicit AuthImageResponse(std::shared_ptr<AuthImageExchange> exchange)
        : m_exchange(std::move(exchange))
    {
        QMutexLocker lock(&m_exchange->mutex);
        m_exchange->response = this;
    }

    // Clearing the pointer under the lock means that a finish running at the same moment either
    // sees null or has already posted its event, which Qt discards with the object.
    ~AuthImageResponse() override
    {
        QMutexLocker lock(&m_exchange->mutex);
        m_exchange->response = nullptr;
    }

    QQuickTextureFactory* textureFactory() const override
    {
        QMutexLocker lock(&m_exchange->mutex);
        return QQuickTextureFactory::textureFactoryForImage(m_exchange->image);
    }

    QString errorString() const override
    {
        QMutexLocker lock(&m_exchange->mutex);
        return m_exchange->error;
    }

private:
    std::shared_ptr<AuthImageExchange> m_exchange;
};

// Stores the outcome before announcing it, under one lock, so the response cannot finish its
// destructor between the null test and the post. With no response left, the result is merely
// stored.
void finishAuthImage(const std::shared_ptr<AuthImageExchange>& exchange, const QImage& image, const QString& error)
{
    QMutexLocker lock(&exchange->mutex);
    exchange->image = image;
    exchange->error = error;
    // Announced on the response's own thread (the engine's loading thread), so only after
    // the engine has connected to it: a finish announced from here while the engine was
    // still between asking and connecting was never heard, and the picture stayed loading.
    if (QQuickImageResponse* response = exchange->response)
        QMetaObject::invokeMethod(response, [response] { emit response->finished(); }, Qt::QueuedConnection);
}

// Everything is taken by value because the coroutine outlives the call that starts it; its own
// reference keeps the loader alive until the download ends.
QCoro::Task<> fetchAuthImage(std::shared_ptr<AuthImageLoader> loader, QUrl url, QSize requested,
                             AuthImageProvider::Shape shape, std::shared_ptr<AuthImageExchange> exchange)
{
    // A std::exception from load or shape becomes the error text, so the response still finishes.
    try {
        auto loading = loader->load(url, requested);
        const QImage image = co_await loading;
        finishAuthImage(exchange, shape ? shape(image, requested) : image, {});
    } catch (const std::exception& error) {
        finishAuthImage(exchange, {}, QString::fromUtf8(error.what()));
    }
}

} // namespace

// m_uiThread belongs to the thread that constructs the provider, and calls queued on it run there,
// so that must be the UI thread.
AuthImageProvider::AuthImageProvider(std::function<std::shared_ptr<AuthImageLoader>()> currentLoader, Shape shape)
    : m_currentLoader(std::move(currentLoader))
    , m_shape(std::move(shape))
    , m_uiThread(std::make_unique<QObject>())
{
}

AuthImageProvider::~AuthImageProvider() = default;

QQuickImageResponse* AuthImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    auto exchange = std::make_shared<AuthImageExchange>();
    auto* response = new AuthImageResponse(exchange);
    const std::optional<QUrl> target = AuthImageSource::targetOf(id);
    if (!target) {
        exchange->error = QStringLiteral("not an http or https address");
        QMetaObject::invokeMethod(m_uiThread.get(), [exchange] { finishAuthImage(exchange, {}, exchange->error); },
                                  Qt::QueuedConnection);
        return response;
    }
    // The lambda copies what it needs instead of capturing this. If the provider is destroyed
    // first, its context object goes too and the pending call is dropped.
    QMetaObject::invokeMethod(
        m_uiThread.get(),
        [getLoader = m_currentLoader, shape = m_shape, url = *target, requestedSize, exchange] {
            std::shared_ptr<AuthImageLoader> loader;
            // Caught here because the event loop is the caller: an escaping exception would leave
            // the response unfinished.
            try {
                loader = getLoader ? getLoader() : nullptr;
            } catch (const std::exception& error) {
                finishAuthImage(exchange, {}, QString::fromUtf8(error.what()));
                return;
            }
            if (!loader) {
                finishAuthImage(exchange, {}, QStringLiteral("no session to load pictures with"));
                return;
            }
            detached(fetchAuthImage(loader, url, requestedSize, shape, exchange), QStringLiteral("[imagem] carregar com a sessão"));
        },
        Qt::QueuedConnection);
    return response;
}
