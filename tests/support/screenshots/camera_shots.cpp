// The camera page of the attach menu: taking a photo, recording a video (at 0:07), and with
// no camera to show.

#include "shot_registry.h"

#include "platform/camera/camera_capture.h"
#include "support/harness/qml_harness.h"
#include "support/platform/fake_camera_session.h"
#include "support/platform/fake_clock.h"

#include <QPainter>
#include <QTemporaryDir>

namespace {

// Colour bars, as a test camera shows them.
QImage cameraShotsBars()
{
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
    // Whole-number division: 640 / 7 is 91, so six bars cover 546 pixels and the last one takes
    // the remaining 94, leaving no gap at the right edge. The bars fill the upper 360 rows and the
    // dark strip the lower 120.
    const int width = image.width() / 7;
    for (int i = 0; i < 7; ++i)
        painter.fillRect(i * width, 0, i == 6 ? image.width() - 6 * width : width, image.height() * 3 / 4, bars[i]);
    painter.fillRect(0, image.height() * 3 / 4, image.width(), image.height() / 4, QColor(0x10, 0x10, 0x30));
    return image;
}

// The folder and the clock are declared before the captures and so outlive them on destruction:
// each capture is given the folder's path and shares the clock.
struct CameraShots {
    QTemporaryDir folder;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(0);
    std::vector<std::unique_ptr<CameraCapture>> captures;

    CameraCapture* add(CameraCaptureMode mode, std::optional<QString> failure = std::nullopt)
    {
        auto session = std::make_unique<FakeCameraSession>();
        session->viewfinderPicture = cameraShotsBars();
        session->startFailure = failure;
        // Taken before the session is moved into the capture, which owns it from then on.
        FakeCameraSession* camera = session.get();
        captures.push_back(std::make_unique<CameraCapture>(CameraCapture::Setup{mode, 85, folder.path(), clock},
                                                           std::move(session)));
        CameraCapture* capture = captures.back().get();
        capture->start();
        // A camera that fails to start has no first frame to show.
        if (!failure)
            camera->showFirstFrame();
        return capture;
    }
};

std::shared_ptr<void> prepareCameraGallery(QmlHarness&)
{
    auto shots = std::make_shared<CameraShots>();
    shots->add(CameraCaptureMode::photo);
    CameraCapture* video = shots->add(CameraCaptureMode::video);
    video->shutter();
    // The clock moves after the shutter has started the recording, which puts it at 0:07.
    shots->clock->advance(std::chrono::seconds(7));
    shots->add(CameraCaptureMode::photo, QStringLiteral("Nenhuma câmera encontrada."));
    return shots;
}

QVariantMap cameraGalleryProperties(const std::shared_ptr<void>& prepared)
{
    // The list holds plain pointers in the order they were added: photo, video, failure. The
    // prepared object owns them and has to outlive the gallery.
    QVariantList captures;
    for (const auto& capture : std::static_pointer_cast<CameraShots>(prepared)->captures)
        captures.append(QVariant::fromValue<QObject*>(capture.get()));
    return {{QStringLiteral("captures"), captures}};
}

const PreparedGalleryRegistrar cameraGallery({QStringLiteral("CameraGallery"), prepareCameraGallery, cameraGalleryProperties});

} // namespace
