/*
 * Holds cookies in memory and mirrors them into one JSON file. A change is counted by changed(),
 * which queues startWrite(); that takes a snapshot, and writeFile() hands it to a single-threaded
 * pool and records the outcome. The counters m_changes and m_written tie memory to disk: flush()
 * notes the count it saw, and settleWaiters() answers it once a write covers that count. Worker
 * jobs get copies and touch none of the jar's fields. load() replaces the cookies held, so it has
 * to come before others are stored.
 */
#include "data/http/persistent_cookie_jar.h"

#include "core/async/detached.h"
#include "core/async/run_on_worker.h"
#include "core/logger/app_logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace {

constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool makePrivateFolder(const QString& folder)
{
    // mkpath also succeeds for a folder that exists, so the permissions are applied again on every
    // call.
    return QDir().mkpath(folder) && QFile::setPermissions(folder, kPrivateFolder);
}

struct ReadResult {
    QList<QByteArray> lines; // one Set-Cookie form per cookie
    QByteArray fileContent;
    QString error;           // the folder or the file could not be used
    bool setAside = false;   // the file was not a jar and was moved out of the way
};

ReadResult readJar(const QString& folder, const QString& path)
{
    ReadResult result;
    if (!makePrivateFolder(folder)) {
        result.error = QStringLiteral("cannot make the cookie folder private: %1").arg(folder);
        return result;
    }
    QFile file(path);
    // A missing file is no error: the result stays empty, and the jar starts without cookies.
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return result;
    }
    file.setPermissions(kPrivateFile);
    result.fileContent = file.readAll();
    file.close();

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(result.fileContent, &parseError);
    const QJsonValue list = document.object().value(QLatin1String("cookies"));
    // Valid JSON is not enough: {} has no "cookies" array and is set aside too, as is an empty
    // file.
    if (parseError.error != QJsonParseError::NoError || !list.isArray()) {
        const QString aside = path + QStringLiteral(".unreadable");
        // QFile::rename does not overwrite, so an older file set aside earlier has to go first.
        QFile::remove(aside);
        QFile::rename(path, aside);
        result.fileContent.clear();
        result.setAside = true;
        return result;
    }
    for (const QJsonValue& line : list.toArray())
        if (line.isString())
            result.lines << line.toString().toLatin1();
    return result;
}

// The jars' file writes, one at a time and in the order they were asked for: a later
// write never lands before an earlier one. The pool goes with the application object,
// which waits for the writes still running.
QThreadPool* cookieFileWriter()
{
    // Turns null when the application object deletes the pool, so a later call makes a new pool
    // instead of using a dangling pointer.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
    }
    return pool;
}

// Replaces the jar's file with `content`. Answers what went wrong, "" when written. Runs on
// the writer thread.
QString writeJarFile(const QString& folder, const QString& path, const QByteArray& content)
{
    if (!makePrivateFolder(folder))
        return QStringLiteral("cannot make the cookie folder private");
    QSaveFile file(path);
    // The permissions are narrowed before any cookie is written. Unbuffered, a failed write shows
    // at the write call itself. The old file is replaced only by commit(), so a failure in an
    // earlier step leaves it as it was.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !file.setPermissions(kPrivateFile) ||
        file.write(content) != content.size() || !file.commit())
        return QStringLiteral("cannot write the cookie file: ") + file.errorString();
    return {};
}

} // namespace

PersistentCookieJar::PersistentCookieJar(QString folder, std::shared_ptr<Clock> clock, QObject* parent)
    : QNetworkCookieJar(parent)
    , m_folder(std::move(folder))
    , m_clock(std::move(clock))
{
}

PersistentCookieJar::~PersistentCookieJar()
{
    // Changes not written yet go to the writer thread, behind any write still running.
    const QByteArray content = m_changes > m_written ? serialize() : m_saved;
    if (content != m_saved) {
        // The job may run after the jar is gone, so it captures copies and not the jar itself.
        auto write = [folder = m_folder, path = filePath(), content] {
            const QString error = writeJarFile(folder, path, content);
            if (!error.isEmpty())
                AppLogger::instance().w(QStringLiteral("[cookies] ") + error);
        };
        cookieFileWriter()->start(std::move(write));
    }
    // Without an answer, a coroutine waiting in flush() would never resume. It is told false
    // because the outcome of the last write is not known here.
    for (const FlushWaiter& waiter : m_waiters) {
        waiter.answer->addResult(false);
        waiter.answer->finish();
    }
}

QString PersistentCookieJar::filePath() const
{
    return QDir(m_folder).filePath(QLatin1String(kFileName));
}

QCoro::Task<void> PersistentCookieJar::load()
{
    auto job = [folder = m_folder, path = filePath()] { return readJar(folder, path); };
    QFuture<ReadResult> done = runOnWorker(QThreadPool::globalInstance(), std::move(job));
    const ReadResult result = co_await done;

    // Thrown before anything is assigned, so a failed load leaves the cookies in memory as they
    // were.
    if (!result.error.isEmpty())
        throw LoadError(result.error.toStdString());
    if (result.setAside)
        AppLogger::instance().w(QStringLiteral("[cookies] the cookie file was not a cookie jar; set aside, starting with no cookies"));

    QList<QNetworkCookie> loaded;
    for (const QByteArray& line : result.lines) {
        const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(line);
        // An entry must give exactly one cookie with a domain; the domain is what ties it to a
        // server, and no URL is at hand here to supply it.
        if (parsed.size() == 1 && !parsed.first().domain().isEmpty() && !isExpired(parsed.first()))
            loaded << parsed.first();
    }
    setAllCookies(loaded);
    // m_saved takes the bytes as read, so the write queued below is skipped if serializing the
    // loaded cookies gives the same bytes.
    m_saved = result.fileContent;
    // Drops expired cookies from the file as well.
    if (!m_saved.isEmpty())
        changed();
}

bool PersistentCookieJar::isExpired(const QNetworkCookie& cookie) const
{
    // A cookie expires at its exact expiry time: with expiry 1000, it is alive at 999 and expired
    // at 1000. Session cookies have no date to compare.
    return !cookie.isSessionCookie() && cookie.expirationDate().toMSecsSinceEpoch() <= m_clock->nowMs();
}

QList<QNetworkCookie> PersistentCookieJar::cookies() const
{
    QList<QNetworkCookie> alive = allCookies();
    alive.removeIf([this](const QNetworkCookie& c) { return isExpired(c); });
    return alive;
}

QList<QNetworkCookie> PersistentCookieJar::cookiesForUrl(const QUrl& url) const
{
    // The base class picks the cookies that fit the URL; expiry by the injected clock is applied
    // on top.
    QList<QNetworkCookie> matching = QNetworkCookieJar::cookiesForUrl(url);
    matching.removeIf([this](const QNetworkCookie& c) { return isExpired(c); });
    return matching;
}

QCoro::Task<bool> PersistentCookieJar::removeCookiesFor(QUrl server)
{
    const QString host = server.host().toLower();
    const auto belongsToServer = [&host](const QNetworkCookie& cookie) {
        const QString domain = cookie.domain().toLower();
        if (domain == host)
            return true;
        // A domain cookie (".example.com") goes to that domain and every host below it.
        return domain.startsWith(QLatin1Char('.')) && (host == domain.mid(1) || host.endsWith(domain));
    };
    QList<QNetworkCookie> kept = allCookies();
    kept.removeIf(belongsToServer);
    setAllCookies(kept);
    changed();

    // The jar may be destroyed during either wait, so the path is copied now and self is checked
    // before a field is touched.
    const QPointer<PersistentCookieJar> self(this);
    const QString path = filePath();
    auto flushing = flush();
    const bool written = co_await flushing;
    if (written)
        co_return true;
    // The file could not be rewritten: it goes instead, so the cookies cannot come back.
    auto remove = [path] {
        QFile file(path);
        return !file.exists() || file.remove();
    };
    // Runs on the writer's single thread, so the removal cannot overlap a write of the file.
    QFuture<bool> removing = runOnWorker(cookieFileWriter(), std::move(remove));
    const bool removed = co_await removing;
    // Serialized content is never empty, so clearing m_saved makes the next write go ahead even if
    // the cookies are the same as before.
    if (removed && self)
        self->m_saved.clear();
    co_return removed;
}

bool PersistentCookieJar::put(const QNetworkCookie& cookie)
{
    QList<QNetworkCookie> all = allCookies();
    // The old cookie with the same name, domain and path goes even when the new one is expired;
    // that is how a server deletes a cookie.
    all.removeIf([&](const QNetworkCookie& c) { return c.hasSameIdentifier(cookie); });
    const bool alive = !isExpired(cookie);
    if (alive)
        all << cookie;
    setAllCookies(all);
    return alive;
}

bool PersistentCookieJar::store(const QList<QNetworkCookie>& cookieList, const QUrl& url)
{
    for (QNetworkCookie cookie : cookieList) {
        // Fills in a missing domain or path from the URL, which validateCookie and the identity
        // check in put() depend on.
        cookie.normalize(url);
        if (validateCookie(cookie, url))
            put(cookie); // an expired cookie removes the one it names
    }
    changed();
    // Reports the last finished write, not this change, which has only been queued.
    return !m_lastWriteFailed;
}

bool PersistentCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url)
{
    bool added = false;
    for (QNetworkCookie cookie : cookieList) {
        cookie.normalize(url);
        // Unlike store(), the answer tells whether at least one cookie was accepted alive; a reply
        // that only deletes cookies gives false.
        if (validateCookie(cookie, url) && put(cookie))
            added = true;
    }
    changed();
    return added;
}

bool PersistentCookieJar::insertCookie(const QNetworkCookie& cookie)
{
    const bool alive = put(cookie);
    changed();
    return alive;
}

bool PersistentCookieJar::updateCookie(const QNetworkCookie& cookie)
{
    // Adds the cookie when none with its identity is held.
    return insertCookie(cookie);
}

bool PersistentCookieJar::deleteCookie(const QNetworkCookie& cookie)
{
    const bool removed = QNetworkCookieJar::deleteCookie(cookie);
    if (removed)
        changed();
    return removed;
}

QByteArray PersistentCookieJar::serialize() const
{
    QJsonArray lines;
    // Expired cookies are left out, so the text can differ from m_saved through the passing of
    // time alone. The Full form keeps domain, path and expiry, which load() needs.
    for (const QNetworkCookie& cookie : cookies())
        lines.append(QString::fromLatin1(cookie.toRawForm(QNetworkCookie::Full)));
    return QJsonDocument(QJsonObject{{QStringLiteral("cookies"), lines}}).toJson(QJsonDocument::Indented);
}

// A change waits for the end of the event-loop turn, so that the changes of one turn are
// written once; while a write runs, the changes after it wait for it to end.
void PersistentCookieJar::changed()
{
    ++m_changes;
    // The count is raised even when no write is queued here: writeFile() compares it with its own
    // number when it ends and starts another write if it is behind.
    if (m_writeQueued || m_writing)
        return;
    m_writeQueued = true;
    QMetaObject::invokeMethod(this, [this] { startWrite(); }, Qt::QueuedConnection);
}

void PersistentCookieJar::startWrite()
{
    m_writeQueued = false;
    // flush() can start a write ahead of the queued call, which then arrives here while that write
    // runs.
    if (m_writing)
        return;
    // Number and content are taken together, so this write covers exactly the changes up to that
    // number.
    const quint64 change = m_changes;
    const QByteArray content = serialize();
    // The file already holds this content, so the waiters are answered true without touching the
    // disk.
    if (content == m_saved) {
        m_lastWriteFailed = false;
        settleWaiters(change, true);
        return;
    }
    m_writing = true;
    detached(writeFile(content, change), QStringLiteral("[cookies] writing the cookie file"));
}

QCoro::Task<> PersistentCookieJar::writeFile(QByteArray content, quint64 change)
{
    const QPointer<PersistentCookieJar> self(this);
    auto write = [folder = m_folder, path = filePath(), content] { return writeJarFile(folder, path, content); };
    QFuture<QString> writing = runOnWorker(cookieFileWriter(), std::move(write));
    const QString error = co_await writing;
    if (!self)
        co_return;
    m_writing = false;
    m_lastWriteFailed = !error.isEmpty();
    // On failure m_saved keeps the old content, so the next attempt is not mistaken for one that
    // changes nothing.
    if (error.isEmpty()) {
        m_saved = content;
        emit fileWritten();
    } else {
        AppLogger::instance().w(QStringLiteral("[cookies] ") + error);
    }
    settleWaiters(change, error.isEmpty());
    // If the write covered change 5 and the count is now 7, another write starts for 6 and 7. A
    // failed write with no newer change is not repeated here.
    if (self && m_changes > change && !m_writeQueued)
        startWrite();
}

void PersistentCookieJar::settleWaiters(quint64 change, bool written)
{
    if (written)
        m_written = std::max(m_written, change);
    std::vector<FlushWaiter> answered;
    // A write covering change 5 answers waiters at 4 and 5; one at 7 stays for a later write. A
    // failed write answers its waiters too, with false.
    const auto covered = [change](const FlushWaiter& waiter) { return waiter.change <= change; };
    std::copy_if(m_waiters.begin(), m_waiters.end(), std::back_inserter(answered), covered);
    std::erase_if(m_waiters, covered);
    for (const FlushWaiter& waiter : answered) {
        waiter.answer->addResult(written);
        waiter.answer->finish();
    }
}

QCoro::Task<bool> PersistentCookieJar::flush()
{
    const quint64 change = m_changes;
    if (m_written >= change)
        co_return true;
    auto answer = std::make_shared<QPromise<bool>>();
    answer->start();
    QFuture<bool> written = answer->future();
    // Registered before startWrite(), which may answer at once when the content is unchanged.
    m_waiters.push_back(FlushWaiter{change, answer});
    // Nothing under way (a change waiting for its turn, or a write that failed): write now.
    if (!m_writing)
        startWrite();
    // No field is used after this wait, since the destructor may be what answered it.
    const bool ok = co_await written;
    co_return ok;
}
