#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// Addresses of pictures that are loaded with the session's cookies. A view shows
/// `AuthImageSource.of(url)` as an Image's source; the engine's "kova-auth" image provider
/// reads the address back and fetches it through the one network access manager that
/// shares the application's cookie jar (so cookies go only where the jar scopes them).
class AuthImageSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    static constexpr const char* kProviderId = "kova-auth";

    /// The image source for a picture at `url`; an empty URL for anything that is not an
    /// absolute http or https address.
    Q_INVOKABLE static QUrl of(const QString& url);

    /// "image://<providerId>/<id>", the id carrying `target` (which must be fetchable).
    static QUrl sourceFor(const char* providerId, const QUrl& target);

    /// The picture address carried by a provider id (what follows "image://kova-auth/");
    /// nothing when the id does not carry an absolute http or https address.
    static std::optional<QUrl> targetOf(const QString& id);

    /// Whether `url` is an absolute http or https address with a host.
    static bool isFetchable(const QUrl& url);
};
