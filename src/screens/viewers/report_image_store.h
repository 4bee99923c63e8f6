#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
#include <QString>

#include <memory>

/// The inline pictures of open reports' simplified views, by "<scope>/<key>", served to
/// rich text by the "kova-report" image provider. Nothing here ever reaches the network.
class ReportImageStore {
public:
    static constexpr const char* kProviderId = "kova-report";

    /// The store behind the provider of this engine, installing the provider on first use.
    static std::shared_ptr<ReportImageStore> forEngine(class QQmlEngine* engine);

    void put(const QString& id, const QByteArray& bytes);
    void removeScope(const QString& scope);
    /// The decoded picture; a null image when there is none or it does not decode.
    QImage image(const QString& id) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_bytes;
};

class ReportImageProvider final : public QQuickImageProvider {
public:
    explicit ReportImageProvider(std::shared_ptr<ReportImageStore> store);
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    std::shared_ptr<ReportImageStore> store() const { return m_store; }

private:
    std::shared_ptr<ReportImageStore> m_store;
};
