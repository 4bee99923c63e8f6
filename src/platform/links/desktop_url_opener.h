#pragma once

#include "platform/links/url_opener.h"

/// Opens addresses through the desktop's handlers (QDesktopServices).
class DesktopUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override;
};
