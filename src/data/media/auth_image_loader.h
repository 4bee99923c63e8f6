#pragma once

#include <QCache>
#include <QImage>
#include <QNetworkCookieJar>
#include <QObject>
#include <QSize>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

class QNetworkAccessManager;

/// Loads pictures that the server serves only to a signed-in user. One network access
/// manager shares the application's cookie jar, so every request carries exactly the
/// cookies the jar scopes to its address (none to other hosts, none over http for secure
/// ones), and cookies the server sets land in the jar. Without a jar the loader sends and
/// keeps no cookies at all (public pictures such as avatars). Nothing is written to disk;
/// decoded pictures are kept in memory for the life of the loader, which lives as long as
/// one user's session (the avatars' loader, as long as the application).
class AuthImageLoader : public QObject {
    Q_OBJECT
public:
    /// Why a picture could not be shown; the text is for logs and error views.
    class LoadError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    /// The largest body accepted, and the decoded size (in pixels) above which a picture
    /// is refused.
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    static constexpr qint64 kMaxPixels = 40'000'000;

    explicit AuthImageLoader(std::shared_ptr<QNetworkCookieJar> jar, QObject* parent = nullptr);
    ~AuthImageLoader() override;

    /// The picture at `url`, scaled down to cover `requested` when that is valid and smaller.
    /// Throws LoadError for an address that is not http(s), an error reply, a body that is
    /// too large or not a picture, and when the loader goes before the answer.
    QCoro::Task<QImage> load(QUrl url, QSize requested = {});

    /// Pictures held in memory.
    int cachedCount() const { return m_cache.count(); }

private:
    static QString cacheKey(const QUrl& url, QSize requested);

    std::shared_ptr<QNetworkCookieJar> m_jar;
    QNetworkAccessManager* m_network;
    QCache<QString, QImage> m_cache;
};
