/*
 * Parses a link target, refuses what is not on a short list of schemes and passes the rest to the
 * system's opener; the check and the opening share one parser, so they agree on every target.
 */
#include "data/links/link_opener.h"

#include <QUrl>

#include <exception>

namespace {

// An empty QUrl means refusal, which is why both callers test isEmpty().
QUrl openableUrl(const QString& target)
{
    const QUrl url(target.trimmed(), QUrl::TolerantMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url;
    if (scheme == QLatin1String("mailto") && !url.path().isEmpty())
        return url;
    return {};
}

} // namespace

LinkOpener::LinkOpener(std::shared_ptr<UrlOpener> system) : m_system(std::move(system)) {}

QString LinkOpener::failureText()
{
    return QStringLiteral("Não foi possível abrir o link.");
}

bool LinkOpener::isOpenable(const QString& target)
{
    return !openableUrl(target).isEmpty();
}

std::optional<QString> LinkOpener::open(const QString& target)
{
    const QUrl url = openableUrl(target);
    // Without a system opener the caller gets the ordinary failure text, not a crash.
    if (url.isEmpty() || !m_system)
        return failureText();
    try {
        if (m_system->openUrl(url))
            return std::nullopt;
    } catch (const std::exception&) {
        // reported to the user like any other failure of the system; nothing is logged
    }
    return failureText();
}
