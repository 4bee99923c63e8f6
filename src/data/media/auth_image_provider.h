#pragma once

#include <QQuickAsyncImageProvider>

#include <functional>
#include <memory>

class AuthImageLoader;

/// The engine's "kova-auth" image provider (see AuthImageSource): the engine asks for
/// pictures on its loading thread; each request is handed to the UI thread, where the
/// current session's AuthImageLoader fetches it, and the answer goes back to the engine.
/// A request whose id carries no http(s) address, or made while no loader is available,
/// fails at once.
class AuthImageProvider : public QQuickAsyncImageProvider {
public:
    /// What a loaded picture is turned into before the engine gets it, given the requested
    /// size (an avatar's circle, say).
    using Shape = std::function<QImage(const QImage& picture, QSize requested)>;

    /// `currentLoader` runs on the UI thread for each request; null when there is none.
    /// `shape`, when given, runs on the UI thread on every picture loaded.
    explicit AuthImageProvider(std::function<std::shared_ptr<AuthImageLoader>()> currentLoader, Shape shape = {});
    ~AuthImageProvider() override;

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

private:
    std::function<std::shared_ptr<AuthImageLoader>()> m_currentLoader;
    Shape m_shape;
    std::unique_ptr<QObject> m_uiThread; // the context on which requests start
};
