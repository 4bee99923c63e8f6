#pragma once

#include "core/time/clock.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

// The cookie jar of the chat server's session, kept on disk so that the user stays signed
// in across restarts. Session cookies (those without an expiry) are kept too. Expiry is
// judged by the injected clock: an expired cookie is neither sent nor kept.
//
// The cookies are a bearer credential: the folder is private to the user (0700), the file
// is private (0600) and replaced atomically, and no cookie value is ever logged.
class PersistentCookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    /// The jar's file inside its folder.
    static constexpr const char* kFileName = "cookies.json";

    class LoadError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    PersistentCookieJar(QString folder, std::shared_ptr<Clock> clock, QObject* parent = nullptr);

    const QString& folder() const { return m_folder; }
    QString filePath() const;

    /// Reads the saved cookies, off the UI thread. Throws LoadError when the folder cannot be
    /// made private or the file cannot be read. A file that is not a jar is set aside under
    /// a ".unreadable" name and the jar starts empty.
    QCoro::Task<void> load();

    /// Stores the cookies a reply from `url` set and writes the jar when that changed it.
    /// Answers false when writing failed; the cookies are then still held in memory.
    bool store(const QList<QNetworkCookie>& cookies, const QUrl& url);

    /// Every cookie held that has not expired.
    QList<QNetworkCookie> cookies() const;

    /// Forgets every cookie the server at `server` would be sent (whatever its path) and
    /// writes the jar; when the file cannot be rewritten it is deleted instead. Answers
    /// false when the file may still hold them.
    bool removeCookiesFor(const QUrl& server);

    QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url) override;
    bool insertCookie(const QNetworkCookie& cookie) override;
    bool updateCookie(const QNetworkCookie& cookie) override;
    bool deleteCookie(const QNetworkCookie& cookie) override;

private:
    bool isExpired(const QNetworkCookie& cookie) const;
    bool put(const QNetworkCookie& cookie); // in memory only; false when it was expired
    QByteArray serialize() const;
    bool save();

    QString m_folder;
    std::shared_ptr<Clock> m_clock;
    QByteArray m_saved; // what the file holds, to skip writes that change nothing
};
