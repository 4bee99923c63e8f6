// The media viewers and the attachment preview: the preview sheet (picture and file, full
// screen and as a bottom sheet), the picture viewer, the PDF viewer, an HTML report in its
// simplified view and the video player (playing, and refusing a file).

#include "shot_registry.h"

#include "shared/video/video_player_provider.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/qml_harness.h"
#include "support/platform/fake_video_player.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>

namespace {

// Where the galleries find the files made for them.
QString viewerShotsFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("kova-viewer-shots"));
}

QImage viewerShotsPicture(QColor from, QColor to, const QString& label)
{
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1200, 800);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(72);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, label);
    return image;
}

QByteArray viewerShotsPng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void viewerShotsFiles()
{
    QDir().mkpath(viewerShotsFolder());
    const QDir dir(viewerShotsFolder());
    viewerShotsPicture(QColor(0x20, 0xA0, 0x78), QColor(0x10, 0x40, 0x80), QStringLiteral("Praia"))
        .save(dir.filePath(QStringLiteral("praia.png")));
    QPdfWriter writer(dir.filePath(QStringLiteral("relatorio.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(28);
    for (int page = 1; page <= 3; ++page) {
        if (page > 1)
            writer.newPage();
        painter.setFont(font);
        painter.drawText(QRectF(0, 400, writer.width(), 1200), Qt::AlignHCenter,
                         QStringLiteral("Relatório trimestral\nPágina %1 de 3").arg(page));
        painter.fillRect(QRectF(600, 2400, writer.width() - 1200, 120 * page), QColor(0x20, 0xA0, 0x78));
    }
}

std::shared_ptr<void> prepareViewerFiles(QmlHarness&)
{
    viewerShotsFiles();
    return nullptr;
}

// The picture viewer loads its pictures from the fake chat server, as a session would.
std::shared_ptr<void> prepareImageViewerGallery(QmlHarness& harness)
{
    auto rig = std::make_shared<ServerTestRig>();
    rig->wire(harness.container);
    auto& files = rig->server->state().messages.filesById;
    files.insert(1, {viewerShotsPng(viewerShotsPicture(QColor(0x20, 0xA0, 0x78), QColor(0x10, 0x40, 0x80),
                                                       QStringLiteral("Praia"))),
                     "image/png"});
    files.insert(2, {viewerShotsPng(viewerShotsPicture(QColor(0xC0, 0x60, 0x20), QColor(0x60, 0x20, 0x60),
                                                       QStringLiteral("Pôr do sol"))),
                     "image/png"});
    return rig;
}

// The video player with a scripted engine (the software renderer draws no video picture):
// 4 s into a video of 1:12, or refusing the file.
std::shared_ptr<void> prepareVideoPlayer(QmlHarness& harness, bool refuse)
{
    auto script = std::make_shared<FakeVideoPlayer::Script>();
    script->duration = 72'000;
    script->startPosition = 4'000;
    script->failOpen = refuse;
    script->openError = QStringLiteral("Could not demultiplex stream.");
    harness.container.overrideWithValue(videoPlayerFactoryProvider,
                                        std::make_shared<VideoPlayerFactory>(
                                            VideoPlayerFactory{FakeVideoPlayer::factoryFor(script.get())}));
    return script;
}

const PreparedGalleryRegistrar viewersVideo(
    {QStringLiteral("ViewersVideoGallery"), [](QmlHarness& harness) { return prepareVideoPlayer(harness, false); }});
const PreparedGalleryRegistrar viewersVideoError(
    {QStringLiteral("ViewersVideoErrorGallery"), [](QmlHarness& harness) { return prepareVideoPlayer(harness, true); }});
const PreparedGalleryRegistrar viewersPreview({QStringLiteral("ViewersPreviewGallery"), prepareViewerFiles});
const PreparedGalleryRegistrar viewersPdf({QStringLiteral("ViewersPdfGallery"), prepareViewerFiles});
const PreparedGalleryRegistrar viewersImage({QStringLiteral("ViewersImageGallery"), prepareImageViewerGallery});
const GalleryRegistrar viewersReport({QStringLiteral("ViewersReportGallery")});

} // namespace
