/*
 * Passes the address to QDesktopServices unchanged and returns its answer.
 */
#include "platform/links/desktop_url_opener.h"

#include <QDesktopServices>

bool DesktopUrlOpener::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
