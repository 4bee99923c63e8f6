#include "data/http/persistent_cookie_jar.h"

#include "core/async/run_on_worker.h"
#include "core/logger/app_logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QSaveFile>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

namespace {

constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool makePrivateFolder(const QString& folder)
{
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
    if (parseError.error != QJsonParseError::NoError || !list.isArray()) {
        const QString aside = path + QStringLiteral(".unreadable");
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

} // namespace

PersistentCookieJar::PersistentCookieJar(QString folder, std::shared_ptr<Clock> clock, QObject* parent)
    : QNetworkCookieJar(parent)
    , m_folder(std::move(folder))
    , m_clock(std::move(clock))
{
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

    if (!result.error.isEmpty())
        throw LoadError(result.error.toStdString());
    if (result.setAside)
        AppLogger::instance().w(QStringLiteral("[cookies] the cookie file was not a cookie jar; set aside, starting with no cookies"));

    QList<QNetworkCookie> loaded;
    for (const QByteArray& line : result.lines) {
        const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(line);
        if (parsed.size() == 1 && !parsed.first().domain().isEmpty() && !isExpired(parsed.first()))
            loaded << parsed.first();
    }
    setAllCookies(loaded);
    m_saved = result.fileContent;
    // Drops expired cookies from the file as well.
    if (!m_saved.isEmpty())
        save();
}

bool PersistentCookieJar::isExpired(const QNetworkCookie& cookie) const
{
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
    QList<QNetworkCookie> matching = QNetworkCookieJar::cookiesForUrl(url);
    matching.removeIf([this](const QNetworkCookie& c) { return isExpired(c); });
    return matching;
}

bool PersistentCookieJar::removeCookiesFor(const QUrl& server)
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
    if (save())
        return true;
    QFile file(filePath());
    if (file.exists() && !file.remove())
        return false;
    m_saved.clear();
    return true;
}

bool PersistentCookieJar::put(const QNetworkCookie& cookie)
{
    QList<QNetworkCookie> all = allCookies();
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
        cookie.normalize(url);
        if (validateCookie(cookie, url))
            put(cookie); // an expired cookie removes the one it names
    }
    return save();
}

bool PersistentCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url)
{
    bool added = false;
    for (QNetworkCookie cookie : cookieList) {
        cookie.normalize(url);
        if (validateCookie(cookie, url) && put(cookie))
            added = true;
    }
    save();
    return added;
}

bool PersistentCookieJar::insertCookie(const QNetworkCookie& cookie)
{
    const bool alive = put(cookie);
    save();
    return alive;
}

bool PersistentCookieJar::updateCookie(const QNetworkCookie& cookie)
{
    return insertCookie(cookie);
}

bool PersistentCookieJar::deleteCookie(const QNetworkCookie& cookie)
{
    const bool removed = QNetworkCookieJar::deleteCookie(cookie);
    if (removed)
        save();
    return removed;
}

QByteArray PersistentCookieJar::serialize() const
{
    QJsonArray lines;
    for (const QNetworkCookie& cookie : cookies())
        lines.append(QString::fromLatin1(cookie.toRawForm(QNetworkCookie::Full)));
    return QJsonDocument(QJsonObject{{QStringLiteral("cookies"), lines}}).toJson(QJsonDocument::Indented);
}

// Writes the jar when its content changed. The file is small and only changes when the
// server sets or clears a cookie, so it is written in place of the call.
bool PersistentCookieJar::save()
{
    const QByteArray content = serialize();
    if (content == m_saved)
        return true;
    if (!makePrivateFolder(m_folder)) {
        AppLogger::instance().w(QStringLiteral("[cookies] cannot make the cookie folder private"));
        return false;
    }
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !file.setPermissions(kPrivateFile) || file.write(content) != content.size() ||
        !file.commit()) {
        AppLogger::instance().w(QStringLiteral("[cookies] cannot write the cookie file"), file.errorString());
        return false;
    }
    m_saved = content;
    return true;
}
