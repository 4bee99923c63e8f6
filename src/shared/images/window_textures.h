#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QQuickWindow;
class QSGTexture;

/// Textures that many items of a window draw alike (a bubble's back, an avatar's initials),
/// painted once per window and look and shared by every item that shows that look. They
/// belong to the window's scene graph and go with it (sceneGraphInvalidated), or with the
/// window. Called from the scene graph's thread (updatePaintNode).
class WindowTextures {
public:
    /// The window's texture for `key`, painted by `paint` the first time it is asked for.
    /// The texture stays the window's: the caller's nodes must not own it.
    static QSGTexture* texture(QQuickWindow* window, const QString& key, const std::function<QImage()>& paint);
};
