#pragma once

#include "core/time/clock.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPromise>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>
#include <vector>

// The cookie jar of the chat server's session, kept on disk so that the user stays signed
// in across restarts. Session cookies (those without an expiry) are kept too. Expiry is
// judged by the injected clock: an expired cookie is neither sent nor kept.
//
// The jar changes in memory at once; its file follows on a worker thread, never on the
// caller's. Rewrites are coalesced: the changes of one event-loop turn become one write,
// and the changes made while a write runs become one more when it ends. `flush` waits
// until the file holds the jar as it is now. Changes still unwritten when the jar goes are
// handed to the worker by the destructor.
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
    ~PersistentCookieJar() override;

    const QString& folder() const { return m_folder; }
    QString filePath() const;

    /// Reads the saved cookies, off the UI thread. Throws LoadError when the folder cannot be
    /// made private or the file cannot be read. A file that is not a jar is set aside under
    /// a ".unreadable" name and the jar starts empty.
    QCoro::Task<void> load();

    /// Stores the cookies a reply from `url` set; the file is rewritten after. Answers false
    /// while the last attempt to write the file failed (the cookies are held in memory all
    /// the same, and the next change or flush tries again).
    bool store(const QList<QNetworkCookie>& cookies, const QUrl& url);

    /// Waits until the file holds every change made before the call (writing it now if a
    /// change is still waiting for its turn, or trying again after a failed write). False
    /// when that write failed.
    QCoro::Task<bool> flush();

    /// Every cookie held that has not expired.
    QList<QNetworkCookie> cookies() const;

    /// Forgets every cookie the server at `server` would be sent (whatever its path), at once
    /// in memory, and waits for the file to follow; when the file cannot be rewritten it is
    /// deleted instead. False when the file may still hold them.
    QCoro::Task<bool> removeCookiesFor(QUrl server);

    QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url) override;
    bool insertCookie(const QNetworkCookie& cookie) override;
    bool updateCookie(const QNetworkCookie& cookie) override;
    bool deleteCookie(const QNetworkCookie& cookie) override;

signals:
    /// The file was rewritten (once per write that reached the disk).
    void fileWritten();

private:
    struct FlushWaiter {
        quint64 change; // the waiter is answered by the first write that covers this change
        std::shared_ptr<QPromise<bool>> answer;
    };

    bool isExpired(const QNetworkCookie& cookie) const;
    bool put(const QNetworkCookie& cookie); // in memory only; false when it was expired
    QByteArray serialize() const;
    void changed();
    void startWrite();
    QCoro::Task<> writeFile(QByteArray content, quint64 change);
    void settleWaiters(quint64 change, bool written);

    QString m_folder;
    std::shared_ptr<Clock> m_clock;
    QByteArray m_saved;        // what the file holds, to skip writes that change nothing
    quint64 m_changes = 0;     // changes made so far
    quint64 m_written = 0;     // the file holds every change up to this one
    bool m_writeQueued = false;
    bool m_writing = false;
    bool m_lastWriteFailed = false;
    std::vector<FlushWaiter> m_waiters;
};
