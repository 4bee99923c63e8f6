/*
 * Keeps the state of the picture gallery and decides how drag, zoom and page changes affect each
 * other. A drag runs from beginDrag through dragBy to endDrag, and only an unzoomed page under one
 * pointer can start it. The model moves no picture itself: it asks the view by signal to close,
 * spring back or reset the zoom. Thresholds and texts come from ImageViewerRules, and copying runs
 * as a detached coroutine.
 */
#include "screens/viewers/image_viewer_model.h"

#include "core/async/detached.h"
#include "core/providers/qml_services.h"
#include "features/viewers/data/image_clipboard_service.h"
#include "features/viewers/data/image_clipboard_service_provider.h"
#include "features/viewers/domain/image_viewer_rules.h"

#include <QPointer>

ImageViewerModel::ImageViewerModel(QObject* parent)
    : QObject(parent)
{
}

ImageViewerModel::~ImageViewerModel() = default;

void ImageViewerModel::componentComplete()
{
    // A copier set before completion is kept.
    if (m_copier)
        return;
    if (ProviderContainer* container = QmlServices::container(this))
        m_copier = container->read(imageClipboardServiceProvider);
}

void ImageViewerModel::setUrls(const QStringList& urls)
{
    m_urls = urls;
    // A shorter list can leave the index past its end, so it is clamped again.
    m_index = ImageViewerRules::clampIndex(m_index, static_cast<int>(m_urls.size()));
    emit galleryChanged();
    // Sent even when the index is unchanged, because the bar title and the current address notify
    // through this signal and depend on the list.
    emit currentIndexChanged();
}

void ImageViewerModel::setCaptions(const QStringList& captions)
{
    m_captions = captions;
    emit galleryChanged();
    emit currentIndexChanged();
}

void ImageViewerModel::setTitle(const QVariant& title)
{
    m_title = title;
    emit galleryChanged();
    emit currentIndexChanged();
}

void ImageViewerModel::setCurrentIndex(int index)
{
    index = ImageViewerRules::clampIndex(index, static_cast<int>(m_urls.size()));
    if (index == m_index)
        return;
    m_index = index;
    // The drag ends and its offset is cleared directly, so the new page starts in place with no
    // spring back.
    setDragging(false);
    setDragOffset(0.0);
    setScale(1.0);
    emit zoomResetRequested();
    emit currentIndexChanged();
}

QString ImageViewerModel::barTitle() const
{
    std::optional<QString> given;
    // An undefined or null title counts as not given; an empty string is still passed on as a
    // title.
    if (m_title.isValid() && !m_title.isNull())
        given = m_title.toString();
    return ImageViewerRules::title(given, m_index, static_cast<int>(m_urls.size()));
}

QString ImageViewerModel::caption() const
{
    return ImageViewerRules::captionAt(m_captions, m_index);
}

QString ImageViewerModel::currentUrl() const
{
    return m_urls.value(m_index);
}

void ImageViewerModel::setDragOffset(double offset)
{
    // qFuzzyCompare is relative and too strict near 0, the resting offset; adding 1 to both sides
    // makes 0 and 1e-13 count as equal.
    if (qFuzzyCompare(offset + 1.0, m_offset + 1.0))
        return;
    m_offset = offset;
    emit dragOffsetChanged();
}

double ImageViewerModel::backgroundOpacity() const
{
    return ImageViewerRules::backgroundOpacity(m_offset);
}

bool ImageViewerModel::chromeVisible() const
{
    return ImageViewerRules::chromeVisible(m_offset);
}

int ImageViewerModel::clampIndex(int index, int count)
{
    return ImageViewerRules::clampIndex(index, count);
}

void ImageViewerModel::setScale(double scale)
{
    const bool zoomed = ImageViewerRules::isZoomed(scale);
    if (zoomed == m_zoomed)
        return;
    m_zoomed = zoomed;
    emit zoomedChanged();
    // Zooming in during a drag cancels it, so the picture must return from where it was dragged.
    if (m_zoomed && m_dragging) {
        setDragging(false);
        emit springBackRequested();
    }
}

void ImageViewerModel::setDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    emit draggingChanged();
}

void ImageViewerModel::beginDrag(int pointers)
{
    setDragging(pointers == 1 && !m_zoomed);
}

void ImageViewerModel::dragBy(double dy, int pointers)
{
    if (!m_dragging)
        return;
    // After this cancel, later moves and the release of the same gesture are ignored until
    // beginDrag runs again, so lifting the fingers cannot close the viewer.
    if (pointers >= 2 || m_zoomed) {
        setDragging(false);
        emit springBackRequested();
        return;
    }
    setDragOffset(ImageViewerRules::dragOffset(m_offset, dy));
}

void ImageViewerModel::endDrag(double speed)
{
    if (!m_dragging)
        return;
    setDragging(false);
    if (ImageViewerRules::releaseCloses(m_offset, speed))
        emit closeRequested();
    else
        emit springBackRequested();
}

void ImageViewerModel::copyCurrent()
{
    // The address is empty when the index is outside the list, so an empty gallery copies nothing.
    if (m_copying || !m_copier || currentUrl().isEmpty())
        return;
    m_copying = true;
    emit copyingChanged();
    detached(runCopy(currentUrl()), QStringLiteral("[visualizador] copiar imagem"));
}

QCoro::Task<> ImageViewerModel::runCopy(QString url)
{
    QPointer<ImageViewerModel> self(this);
    // This local share keeps the copier alive if the viewer is destroyed during the wait.
    const std::shared_ptr<ImageClipboardService> copier = m_copier;
    auto copying = copier->copyImage(url); // never throws
    const CopyImageResult result = co_await copying;
    if (!self)
        co_return;
    m_copying = false;
    emit copyingChanged();
    emit notice(ImageClipboardService::resultText(result));
}
