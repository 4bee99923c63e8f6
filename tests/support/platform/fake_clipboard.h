#pragma once

#include "platform/media/clipboard.h"

#include <QUrl>

#include <memory>
#include <stdexcept>

// A clipboard a test fills by MIME type; reading it can be made to fail.
class FakeClipboard final : public Clipboard {
public:
    const QMimeData* mimeData() const override
    {
        ++reads;
        if (failRead)
            throw std::runtime_error("clipboard unavailable");
        return m_data.get();
    }

    void setData(const QString& mime, const QByteArray& bytes) { data().setData(mime, bytes); }
    void setUrls(const QList<QUrl>& urls) { data().setUrls(urls); }
    void clear() { m_data.reset(); }

    bool failRead = false;
    mutable int reads = 0;

private:
    QMimeData& data()
    {
        if (!m_data)
            m_data = std::make_unique<QMimeData>();
        return *m_data;
    }
    std::unique_ptr<QMimeData> m_data;
};
