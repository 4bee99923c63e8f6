#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

class ImageClipboardService;

/// The full-screen picture viewer's state: the gallery and its current page, the texts of
/// the bar and the caption, the downward drag that closes it, whether the page is zoomed,
/// and copying the current picture to the clipboard.
class ImageViewerModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QStringList urls READ urls WRITE setUrls NOTIFY galleryChanged)
    Q_PROPERTY(QStringList captions READ captions WRITE setCaptions NOTIFY galleryChanged)
    /// A text for the bar, or undefined for the page counter.
    Q_PROPERTY(QVariant title READ title WRITE setTitle NOTIFY galleryChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString barTitle READ barTitle NOTIFY currentIndexChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY currentIndexChanged)
    Q_PROPERTY(QString currentUrl READ currentUrl NOTIFY currentIndexChanged)
    Q_PROPERTY(double dragOffset READ dragOffset WRITE setDragOffset NOTIFY dragOffsetChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(double backgroundOpacity READ backgroundOpacity NOTIFY dragOffsetChanged)
    Q_PROPERTY(bool chromeVisible READ chromeVisible NOTIFY dragOffsetChanged)
    Q_PROPERTY(bool zoomed READ zoomed NOTIFY zoomedChanged)
    Q_PROPERTY(bool copying READ copying NOTIFY copyingChanged)

public:
    explicit ImageViewerModel(QObject* parent = nullptr);
    ~ImageViewerModel() override;

    QStringList urls() const { return m_urls; }
    void setUrls(const QStringList& urls);
    QStringList captions() const { return m_captions; }
    void setCaptions(const QStringList& captions);
    QVariant title() const { return m_title; }
    void setTitle(const QVariant& title);
    int currentIndex() const { return m_index; }
    /// Another page became current: its zoom and the drag start afresh.
    void setCurrentIndex(int index);
    QString barTitle() const;
    QString caption() const;
    QString currentUrl() const;
    double dragOffset() const { return m_offset; }
    void setDragOffset(double offset);
    bool dragging() const { return m_dragging; }
    double backgroundOpacity() const;
    bool chromeVisible() const;
    bool zoomed() const { return m_zoomed; }
    bool copying() const { return m_copying; }

    /// The page opened first, clamped to the gallery.
    Q_INVOKABLE static int clampIndex(int index, int count);
    /// The current page's scale changed.
    Q_INVOKABLE void setScale(double scale);
    /// A drag on the current page started with this many pointers.
    Q_INVOKABLE void beginDrag(int pointers);
    /// The focal point moved `dy` since the last update. A second pointer, or a zoom, ends
    /// the drag and asks for the spring back.
    Q_INVOKABLE void dragBy(double dy, int pointers);
    /// The drag ended with this vertical speed (pixels per second, downwards positive):
    /// closes the viewer or asks for the spring back.
    Q_INVOKABLE void endDrag(double speed);
    /// Copies the current picture; nothing while a copy runs.
    Q_INVOKABLE void copyCurrent();

    void classBegin() override {}
    void componentComplete() override;

    /// For tests: the copier to use instead of the container's.
    void setCopier(std::shared_ptr<ImageClipboardService> copier) { m_copier = std::move(copier); }

signals:
    void galleryChanged();
    void currentIndexChanged();
    void dragOffsetChanged();
    void draggingChanged();
    void zoomedChanged();
    void copyingChanged();
    void closeRequested();
    /// The offset should return to 0 (220 ms, ease out).
    void springBackRequested();
    /// A zoom reset to identity is due (another page became current).
    void zoomResetRequested();
    void notice(const QString& text);

private:
    void setDragging(bool dragging);
    QCoro::Task<> runCopy(QString url);

    QStringList m_urls;
    QStringList m_captions;
    QVariant m_title;
    int m_index = 0;
    double m_offset = 0.0;
    bool m_dragging = false;
    bool m_zoomed = false;
    bool m_copying = false;
    std::shared_ptr<ImageClipboardService> m_copier;
};
