#pragma once

#include <QUrl>

/// Hands an address to the system's default handler (the web browser, the mail program).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    /// False when the system could not open it.
    virtual bool openUrl(const QUrl& url) = 0;
};
