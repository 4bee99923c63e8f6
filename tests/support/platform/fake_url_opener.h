#pragma once

#include "platform/links/url_opener.h"

#include <QList>
#include <QUrl>

// Records the addresses handed to the system; `succeed` decides the answer.
class FakeUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return succeed;
    }

    bool succeed = true;
    QList<QUrl> opened;
};
