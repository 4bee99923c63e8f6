/*
 * Prepares a report for its views and passes its links and its browser copy to the system. The
 * simplified text is built lazily from the HTML and cached, while its pictures go to a store
 * shared through the QML engine. Each model files its pictures under its own random scope, so it
 * can drop them without touching those of another open report. Changing the HTML discards both the
 * text and the pictures.
 */
#include "screens/viewers/html_report_model.h"

#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "features/viewers/data/report_browser_file.h"
#include "features/viewers/data/report_browser_file_provider.h"
#include "features/viewers/data/report_html_sanitizer.h"
#include "screens/viewers/report_image_store.h"
#include "platform/web/web_sandbox.h"
#include "platform/links/url_opener_provider.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QUuid>

HtmlReportModel::HtmlReportModel(QObject* parent)
    : QObject(parent)
    , m_imageScope(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

HtmlReportModel::~HtmlReportModel()
{
    if (m_images)
        m_images->removeScope(m_imageScope);
}

void HtmlReportModel::componentComplete()
{
    // before the report's web view can start the engine
    disableWebSandboxIfRoot();
    m_images = ReportImageStore::forEngine(qmlEngine(this));
    // Without a container both services stay null: a confirmed link then does nothing, while
    // opening in the browser gives the failure notice.
    if (ProviderContainer* container = QmlServices::container(this)) {
        m_opener = container->read(urlOpenerProvider);
        m_browserFile = container->read(reportBrowserFileProvider);
    }
}

void HtmlReportModel::setHtml(const QString& html)
{
    if (html == m_html)
        return;
    m_html = html;
    // The cache and the old pictures go before the signal, since a binding may rebuild the text
    // during it; clearing afterwards would delete the new pictures.
    m_simplified.clear();
    m_simplifiedBuilt = false;
    if (m_images)
        m_images->removeScope(m_imageScope);
    emit htmlChanged();
}

void HtmlReportModel::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

QString HtmlReportModel::displayTitle() const
{
    if (m_title.trimmed().isEmpty())
        return defaultTitle();
    return sanitizeForText(m_title);
}

QString HtmlReportModel::simplifiedHtml()
{
    if (m_simplifiedBuilt)
        return m_simplified;
    // A separate flag marks the text as built, so an empty result is cached as well.
    m_simplifiedBuilt = true;
    const QString prefix = QStringLiteral("image://") + QLatin1String(ReportImageStore::kProviderId) + QLatin1Char('/')
        + m_imageScope + QLatin1Char('/');
    ReportHtmlSanitizer::Result result = ReportHtmlSanitizer::sanitize(m_html, prefix);
    // A binding can read this before componentComplete has run, so the store is fetched here if
    // needed.
    if (!m_images)
        m_images = ReportImageStore::forEngine(qmlEngine(this));
    for (const ReportHtmlSanitizer::Image& image : std::as_const(result.images))
        m_images->put(m_imageScope + QLatin1Char('/') + image.key, image.bytes);
    m_simplified = result.html;
    return m_simplified;
}

bool HtmlReportModel::isExternalLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool HtmlReportModel::requestLink(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    if (isExternalLink(parsed))
        emit confirmLink(parsed.toString());
    return true;
}

void HtmlReportModel::openConfirmed(const QString& url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    // The address comes back from QML as plain text, so the link rule is applied again before
    // opening.
    if (!isExternalLink(parsed) || !m_opener)
        return;
    if (!m_opener->openUrl(parsed))
        appLog().w(QStringLiteral("[relatorio] o sistema não abriu o link"));
}

void HtmlReportModel::openInBrowser()
{
    if (!m_browserFile || !m_opener) {
        emit notice(browserFailedText());
        return;
    }
    const std::optional<QString> path = m_browserFile->write(m_html, QDateTime::currentMSecsSinceEpoch());
    if (!path || !m_opener->openUrl(QUrl::fromLocalFile(*path))) {
        emit notice(browserFailedText());
        return;
    }
}
