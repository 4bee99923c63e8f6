/*
 * Keeps one process-wide store of textures, by window and then by key, creating each at its first
 * request. Signals of the window empty its part of the store.
 */
#include "shared/images/window_textures.h"

#include <QHash>
#include <QMutex>
#include <QQuickWindow>
#include <QSGTexture>
#include <QSet>

namespace {

struct WindowTextureStore {
    // Guards both containers below. It is not recursive, so drop() must be called without holding
    // it.
    QMutex mutex;
    QHash<QQuickWindow*, QHash<QString, QSGTexture*>> byWindow;
    QSet<QQuickWindow*> watched;

    void drop(QQuickWindow* window)
    {
        QMutexLocker lock(&mutex);
        const QHash<QString, QSGTexture*> textures = byWindow.take(window);
        qDeleteAll(textures);
    }
};

WindowTextureStore& windowTextureStore()
{
    static WindowTextureStore store;
    return store;
}

} // namespace

QSGTexture* WindowTextures::texture(QQuickWindow* window, const QString& key, const std::function<QImage()>& paint)
{
    WindowTextureStore& store = windowTextureStore();
    QMutexLocker lock(&store.mutex);
    if (!store.watched.contains(window)) {
        store.watched.insert(window);
        // The direct connection deletes the textures on the thread that emits the signal, before
        // the emission returns.
        QObject::connect(window, &QQuickWindow::sceneGraphInvalidated, window, [window] { windowTextureStore().drop(window); },
                         Qt::DirectConnection);
        QObject::connect(window, &QObject::destroyed, [window] {
            WindowTextureStore& textures = windowTextureStore();
            textures.drop(window);
            QMutexLocker unwatch(&textures.mutex);
            // Forgetting the pointer lets a later window at the same address be connected anew.
            textures.watched.remove(window);
        });
    }
    QSGTexture*& texture = store.byWindow[window][key];
    // `paint` runs with the mutex held, so it must not ask for a texture itself.
    if (!texture)
        texture = window->createTextureFromImage(paint(), QQuickWindow::TextureHasAlphaChannel);
    return texture;
}
