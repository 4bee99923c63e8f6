/*
 * Confines a report's web view to "data:" content and counts what it turns away. Requests meet the
 * filter installed on the profile, which blocks on the spot and queues the count back to the
 * guard. Navigations and new windows are put to the guard by the view, and a refused one may still
 * come out as a link for others to open. Both paths share one scheme test.
 */
#include "plugins/reports/report_web_guard.h"

#include "core/logger/app_logger.h"
#include "platform/web/web_sandbox.h"

#include <QQuickWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>

namespace {

// Blocks, before it leaves the engine, every request the guard does not allow.
class ReportRequestFilter final : public QWebEngineUrlRequestInterceptor {
public:
    ReportRequestFilter(std::function<void(const QUrl&)> onBlocked, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_onBlocked(std::move(onBlocked))
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        // Returning without a call to block lets the request go on.
        if (ReportWebGuard::allowsRequest(info.requestUrl()))
            return;
        info.block(true);
        m_onBlocked(info.requestUrl());
    }

private:
    std::function<void(const QUrl&)> m_onBlocked;
};

} // namespace

bool ReportWebGuard::allowsRequest(const QUrl& url)
{
    // An address with no scheme, such as an empty one, fails here too, as do "about:" and "blob:".
    return url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0;
}

void ReportWebGuard::requestBlocked(const QUrl& url)
{
    ++m_blocked;
    appLog().d(QStringLiteral("[relatorio] pedido bloqueado: ") + url.toDisplayString(QUrl::RemoveQuery));
    emit blockedRequestsChanged();
}

ReportWebGuard::ReportWebGuard(QObject* parent)
    : QObject(parent)
{
    // Has to come before the profile, whose creation starts the engine.
    disableWebSandboxIfRoot();
    // the filter runs on the UI thread; queued so a view torn down meanwhile is not touched
    m_interceptor = new ReportRequestFilter(
        [this](const QUrl& url) {
            QMetaObject::invokeMethod(this, [this, url] { requestBlocked(url); }, Qt::QueuedConnection);
        },
        this);
    // no storage name: off the record, nothing kept on disk
    m_profile = new QQuickWebEngineProfile(this);
    m_profile->setOffTheRecord(true);
    m_profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    m_profile->setUrlRequestInterceptor(m_interceptor);
}

// Filter and profile are children, deleted by the QObject base after this body, so the detach
// comes before either goes.
ReportWebGuard::~ReportWebGuard()
{
    // the profile reads the interceptor until it goes
    m_profile->setUrlRequestInterceptor(nullptr);
}

int ReportWebGuard::blockedRequests() const
{
    return m_blocked;
}

void ReportWebGuard::refuse(const QUrl& url)
{
    ++m_refused;
    appLog().d(QStringLiteral("[relatorio] navegação recusada: ") + url.toDisplayString(QUrl::RemoveQuery));
    emit refusedNavigationsChanged();
}

bool ReportWebGuard::acceptNavigation(const QUrl& url, int type, bool mainFrame)
{
    // While loading, type 6 to a "data:" address passes; type 5 to "https:" is refused, and so is
    // any subframe.
    if (!m_loaded && mainFrame && static_cast<Navigation>(type) != Navigation::linkClicked
        && allowsRequest(url))
        return true;
    const QString scheme = url.scheme().toLower();
    // Emitting does not allow the navigation: a clicked https link is both announced and counted
    // as refused.
    if (mainFrame && static_cast<Navigation>(type) == Navigation::linkClicked
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        emit linkRequested(url);
    refuse(url);
    return false;
}

void ReportWebGuard::newWindowRequested(const QUrl& url, bool userInitiated)
{
    const QString scheme = url.scheme().toLower();
    if (userInitiated && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        emit linkRequested(url);
    refuse(url);
}

void ReportWebGuard::documentLoaded()
{
    // Never set back to false, so one guard serves one document load.
    m_loaded = true;
}
