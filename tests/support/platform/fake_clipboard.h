#pragma once

#include "platform/media/clipboard.h"

#include <QStringList>
#include <QUrl>

#include <memory>
#include <stdexcept>

// A clipboard a test fills by MIME type and that records the texts written to it;
// reading or writing it can be made to fail.
class FakeClipboard final : public Clipboard {
public:
    const QMimeData* mimeData() const override
    {
        ++reads;
        if (failRead)
            throw std::runtime_error("clipboard unavailable");
        return m_data.get();
    }

    void setText(const QString& text) override
    {
        if (failWrite)
            throw std::runtime_error("clipboard unavailable");
        writtenTexts.append(text);
    }

    void setMimeData(std::unique_ptr<QMimeData> data) override
    {
        if (failWrite)
            throw std::runtime_error("clipboard unavailable");
        written = std::move(data);
    }

    void setData(const QString& mime, const QByteArray& bytes) { data().setData(mime, bytes); }
    void setUrls(const QList<QUrl>& urls) { data().setUrls(urls); }
    void clear() { m_data.reset(); }

    bool failRead = false;
    bool failWrite = false;
    QStringList writtenTexts;
    /// What the last setMimeData put on the clipboard.
    std::unique_ptr<QMimeData> written;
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
