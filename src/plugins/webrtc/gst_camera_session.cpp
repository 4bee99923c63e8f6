#include "plugins/webrtc/gst_camera_session.h"

#include "core/async/run_on_worker.h"
#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"
#include "plugins/webrtc/gst_devices.h"
#include "plugins/webrtc/gst_includes.h"
#include "plugins/webrtc/gst_runtime.h"
#include "plugins/webrtc/gst_video_frames.h"
#include "plugins/webrtc/video_frame_fanout.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <mutex>
#include <utility>

/// What GStreamer's threads tell the session, queued to the session's thread. Each carries
/// the serial of the pipeline it comes from, so a stopped pipeline's late words are ignored.
class GstCameraEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void firstFrame(quint64 serial);
    void photo(quint64 serial, const QImage& image);
    /// An error: the user's text of what failed, and GStreamer's own words.
    void failure(quint64 serial, const QString& message, const QString& detail);
    /// The camera's pictures ended (an end of stream reached the viewfinder).
    void cameraEnded(quint64 serial);
    /// Every sink has the end of stream: a recording's file is finished.
    void ended(quint64 serial);
};

/// One pipeline's share with its GStreamer callbacks, kept alive by them.
struct GstCameraTap {
    quint64 serial = 0;
    /// Whether the pipeline records, not only shows the camera.
    bool recorder = false;
    std::shared_ptr<VideoFrameFanout> frames;
    std::shared_ptr<GstCameraEvents> events;
    std::atomic<bool> seenFrame{false};
    std::atomic<bool> photoWanted{false};

    /// Keeps the user's text of the pipeline's first error, for a start that fails.
    void noteFailure(const QString& message)
    {
        const std::scoped_lock lock(m_failureLock);
        if (m_failure.isEmpty())
            m_failure = message;
    }
    QString firstFailure()
    {
        const std::scoped_lock lock(m_failureLock);
        return m_failure;
    }

private:
    std::mutex m_failureLock;
    QString m_failure;
};

namespace {

using GstCameraTapRef = std::shared_ptr<GstCameraTap>;

const QString kCameraUnusable =
    QStringLiteral("Não foi possível usar a câmera. Ela pode estar em uso por outro programa.");
const QString kMicrophoneUnusable = QStringLiteral("Não foi possível usar o microfone.");
const QString kRecordingFailed = QStringLiteral("Não foi possível gravar o vídeo.");
const QString kViewfinderFailed = QStringLiteral("Não foi possível mostrar a imagem da câmera.");
const QString kCameraEnded = QStringLiteral("A câmera parou de enviar imagens.");
const QString kMissingParts = QStringLiteral("A câmera não está disponível: faltam componentes do GStreamer (%1).");
const QString kNoPicture = QStringLiteral("A câmera não enviou nenhuma imagem.");
const QString kVideoNotFinished = QStringLiteral("Não foi possível salvar o vídeo.");
const QString kClosed = QStringLiteral("A câmera foi fechada.");

// The names the camera and the microphone take in a pipeline, to tell their errors apart.
constexpr const char* kCameraName = "kova_camera";
constexpr const char* kMicrophoneName = "kova_microphone";

// What follows the camera. The viewfinder's queue keeps only the newest frames, so a slow
// view never holds the camera back; in a recording the encoder's branch takes every frame.
const QString kViewfinderChain = QStringLiteral(
    "videoconvert name=kova_cam_in ! video/x-raw,format=I420 ! queue leaky=downstream max-size-buffers=2 ! "
    "fakesink name=kova_viewfinder sync=false signal-handoffs=true");
const QString kRecorderChain = QStringLiteral(
    "videoconvert name=kova_cam_in ! video/x-raw,format=I420 ! tee name=kova_cam_tee "
    "kova_cam_tee. ! queue leaky=downstream max-size-buffers=2 ! fakesink name=kova_viewfinder sync=false "
    "signal-handoffs=true "
    "kova_cam_tee. ! queue ! openh264enc bitrate=2000000 ! h264parse ! queue ! mp4mux name=kova_mux ! "
    "filesink name=kova_file");
const QString kSoundChain =
    QStringLiteral(" queue name=kova_mic_in ! audioconvert ! audioresample ! avenc_aac ! queue ! kova_mux.");

const QStringList kViewfinderFactories{QStringLiteral("videoconvert"), QStringLiteral("capsfilter"),
                                       QStringLiteral("queue"), QStringLiteral("fakesink")};
const QStringList kRecorderFactories{QStringLiteral("tee"), QStringLiteral("openh264enc"), QStringLiteral("h264parse"),
                                     QStringLiteral("mp4mux"), QStringLiteral("filesink")};
const QStringList kSoundFactories{QStringLiteral("audioconvert"), QStringLiteral("audioresample"),
                                  QStringLiteral("avenc_aac")};

std::atomic<int> g_livePipelines{0};

void gstFreeTapRef(gpointer data, GClosure*)
{
    delete static_cast<GstCameraTapRef*>(data);
}

void gstFreeTapRefPlain(gpointer data)
{
    delete static_cast<GstCameraTapRef*>(data);
}

/// A camera frame reached the viewfinder's sink (on GStreamer's streaming thread).
void gstOnCameraFrame(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data)
{
    GstCameraTap& tap = **static_cast<GstCameraTapRef*>(data);
    if (!tap.seenFrame.exchange(true))
        emit tap.events->firstFrame(tap.serial);
    if (tap.photoWanted.exchange(false))
        emit tap.events->photo(tap.serial, GstVideoFrames::imageOf(buffer, pad));
    GstVideoFrames::deliver(buffer, pad, *tap.frames);
}

/// An end of stream reached the viewfinder's sink (on GStreamer's streaming thread).
GstPadProbeReturn gstOnViewfinderEvent(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
        const GstCameraTap& tap = **static_cast<GstCameraTapRef*>(data);
        emit tap.events->cameraEnded(tap.serial);
    }
    return GST_PAD_PROBE_OK;
}

/// Whether `object` is the element named `name` or lies inside it.
bool gstIsWithin(GstObject* object, const char* name)
{
    auto* at = static_cast<GstObject*>(gst_object_ref(object));
    while (at && g_strcmp0(GST_OBJECT_NAME(at), name) != 0) {
        GstObject* parent = gst_object_get_parent(at);
        gst_object_unref(at);
        at = parent;
    }
    if (!at)
        return false;
    gst_object_unref(at);
    return true;
}

/// The user's text for a failure of the chain after the camera and the microphone.
QString gstChainFailure(bool recorder)
{
    return recorder ? kRecordingFailed : kViewfinderFailed;
}

/// The user's text for an error message: what failed, by the element that posted it. A
/// source that only passes on a refusal from further down (its flow came back refused) did
/// not fail itself: the chain after it did.
QString gstFailureText(GstMessage* message, const GstCameraTap& tap)
{
    const GstStructure* details = nullptr;
    gst_message_parse_error_details(message, &details);
    if (details && gst_structure_has_field(details, "flow-return"))
        return gstChainFailure(tap.recorder);
    if (gstIsWithin(GST_MESSAGE_SRC(message), kCameraName))
        return kCameraUnusable;
    if (gstIsWithin(GST_MESSAGE_SRC(message), kMicrophoneName))
        return kMicrophoneUnusable;
    return gstChainFailure(tap.recorder);
}

GstBusSyncReply gstOnCameraBus(GstBus*, GstMessage* message, gpointer data)
{
    GstCameraTap& tap = **static_cast<GstCameraTapRef*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_WARNING: {
        const bool error = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
        GError* failure = nullptr;
        gchar* debug = nullptr;
        if (error)
            gst_message_parse_error(message, &failure, &debug);
        else
            gst_message_parse_warning(message, &failure, &debug);
        const QString detail = QStringLiteral("%1: %2").arg(QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))),
                                                            QString::fromUtf8(failure ? failure->message : "?"));
        if (failure)
            g_error_free(failure);
        g_free(debug);
        if (error) {
            const QString text = gstFailureText(message, tap);
            tap.noteFailure(text);
            emit tap.events->failure(tap.serial, text, detail);
        } else {
            appLog().d(QStringLiteral("[camera] GStreamer: %1").arg(detail));
        }
        break;
    }
    case GST_MESSAGE_EOS:
        emit tap.events->ended(tap.serial);
        break;
    default:
        break;
    }
    // a message the handler drops is the handler's to release, with the hold it has on its source
    gst_message_unref(message);
    return GST_BUS_DROP;
}

/// The chain after the camera, as a pipeline of its own.
GstElement* gstChain(const QString& description)
{
    GError* error = nullptr;
    GstElement* chain = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error) {
        const QString text = QString::fromUtf8(error->message);
        g_error_free(error);
        if (chain)
            gst_object_unref(chain);
        throw AppException(kMissingParts.arg(text));
    }
    if (!chain || !GST_IS_PIPELINE(chain)) {
        if (chain)
            gst_object_unref(chain);
        throw AppException(kMissingParts.arg(description));
    }
    return chain;
}

struct GstCameraBuild {
    GstElement* pipeline = nullptr;
    bool withSound = false;
};

/// Builds the camera's pipeline, recording into `recordTo` when it is given, and sets it
/// playing. Blocks: run on a worker thread. Throws an AppException with the user's text.
GstCameraBuild gstBuildCamera(const CameraSources& sources, const QString& recordTo, bool soundPossible,
                              const GstCameraTapRef& tap)
{
    GstElement* camera = GstDevices::camera(sources.camera);

    GstElement* microphone = nullptr;
    if (!recordTo.isEmpty() && soundPossible) {
        if (!sources.microphone)
            microphone = GstDevices::firstOf("Audio/Source");
        else if (!sources.microphone->isEmpty())
            microphone = GstDevices::fromDescription(*sources.microphone);
    }
    GstElement* pipeline = nullptr;
    try {
        pipeline = gstChain(recordTo.isEmpty() ? kViewfinderChain
                                               : kRecorderChain + (microphone ? kSoundChain : QString()));
        // counted until GStreamer frees it, with the camera it holds
        ++g_livePipelines;
        g_object_weak_ref(G_OBJECT(pipeline), [](gpointer, GObject*) { --g_livePipelines; }, nullptr);
    } catch (...) {
        gst_object_unref(gst_object_ref_sink(camera));
        if (microphone)
            gst_object_unref(gst_object_ref_sink(microphone));
        throw;
    }
    gst_object_set_name(GST_OBJECT(camera), kCameraName);
    const bool cameraLinked = GstDevices::linkInto(pipeline, camera, "kova_cam_in");
    bool microphoneLinked = true;
    if (microphone) {
        gst_object_set_name(GST_OBJECT(microphone), kMicrophoneName);
        microphoneLinked = GstDevices::linkInto(pipeline, microphone, "kova_mic_in");
    }
    if (!recordTo.isEmpty()) {
        GstElement* file = gst_bin_get_by_name(GST_BIN(pipeline), "kova_file");
        g_object_set(file, "location", QFile::encodeName(recordTo).constData(), nullptr);
        gst_object_unref(file);
    }
    if (!cameraLinked || !microphoneLinked) {
        // the camera's pictures that the chain after it cannot take are the chain's failure
        gst_object_unref(pipeline);
        throw AppException(cameraLinked ? kMicrophoneUnusable : gstChainFailure(tap->recorder),
                           QStringLiteral("camera or microphone cannot be linked"));
    }

    GstElement* viewfinder = gst_bin_get_by_name(GST_BIN(pipeline), "kova_viewfinder");
    g_signal_connect_data(viewfinder, "handoff", G_CALLBACK(gstOnCameraFrame), new GstCameraTapRef(tap), gstFreeTapRef,
                          GConnectFlags(0));
    GstPad* viewfinderInput = gst_element_get_static_pad(viewfinder, "sink");
    gst_pad_add_probe(viewfinderInput, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, gstOnViewfinderEvent,
                      new GstCameraTapRef(tap), gstFreeTapRefPlain);
    gst_object_unref(viewfinderInput);
    gst_object_unref(viewfinder);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    gst_bus_set_sync_handler(bus, gstOnCameraBus, new GstCameraTapRef(tap), gstFreeTapRefPlain);
    gst_object_unref(bus);

    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        const QString failure = tap->firstFailure();
        throw AppException(failure.isEmpty() ? kCameraUnusable : failure, QStringLiteral("the pipeline did not start"));
    }
    return {pipeline, microphone != nullptr};
}

void gstStopCamera(GstElement* pipeline)
{
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

template <typename T>
void gstAbandon(std::shared_ptr<QPromise<T>>& promise, const QString& why)
{
    if (!promise)
        return;
    if (!promise->future().isFinished()) {
        promise->setException(std::make_exception_ptr(AppException(why)));
        promise->finish();
    }
    promise.reset();
}

} // namespace

GstCameraSession::GstCameraSession(CameraSources sources)
    : m_sources(std::move(sources))
    , m_frames(std::make_shared<VideoFrameFanout>())
    , m_events(new GstCameraEvents, [](GstCameraEvents* events) { events->deleteLater(); })
{
    auto released = std::make_shared<QPromise<void>>();
    released->start();
    m_released = released->future();
    m_hold = std::shared_ptr<void>(nullptr, [released](void*) { released->finish(); });

    connect(m_events.get(), &GstCameraEvents::firstFrame, this, &GstCameraSession::onFirstFrame, Qt::QueuedConnection);
    connect(m_events.get(), &GstCameraEvents::photo, this, &GstCameraSession::onPhoto, Qt::QueuedConnection);
    connect(m_events.get(), &GstCameraEvents::failure, this, &GstCameraSession::onFailure, Qt::QueuedConnection);
    connect(m_events.get(), &GstCameraEvents::cameraEnded, this, &GstCameraSession::onCameraEnded, Qt::QueuedConnection);
    connect(m_events.get(), &GstCameraEvents::ended, this, &GstCameraSession::onEnd, Qt::QueuedConnection);
}

GstCameraSession::~GstCameraSession()
{
    close();
}

int GstCameraSession::livePipelines()
{
    return g_livePipelines.load();
}

QCoro::Task<> GstCameraSession::start()
{
    QPointer<GstCameraSession> self(this);
    QFuture<QStringList> checking =
        runOnWorker(QThreadPool::globalInstance(), [] { return GstRuntime::missingFactories(kViewfinderFactories); });
    const QStringList missing = co_await checking;
    if (!self || m_closed)
        co_return;
    if (!missing.isEmpty())
        throw AppException(kMissingParts.arg(missing.join(QStringLiteral(", "))));
    auto launching = launch(QString());
    co_await launching;
}

QCoro::Task<> GstCameraSession::launch(QString recordTo)
{
    QPointer<GstCameraSession> self(this);
    // held until the pipeline is the session's, or stopped
    const std::shared_ptr<void> hold = m_hold;
    const quint64 serial = ++m_serial;
    auto tap = std::make_shared<GstCameraTap>();
    tap->serial = serial;
    tap->recorder = !recordTo.isEmpty();
    tap->frames = m_frames;
    tap->events = m_events;
    m_tap = tap;
    const CameraSources sources = m_sources;
    const bool soundPossible = m_canEncodeSound;
    QFuture<GstCameraBuild> building = runOnWorker(QThreadPool::globalInstance(), [sources, recordTo, soundPossible, tap] {
        return gstBuildCamera(sources, recordTo, soundPossible, tap);
    });
    const GstCameraBuild built = co_await building;
    if (!self || m_closed) {
        // closed while it started: it stops at once
        GstElement* pipeline = built.pipeline;
        QThreadPool::globalInstance()->start([pipeline, hold] { gstStopCamera(pipeline); });
        co_return;
    }
    m_pipeline = built.pipeline;
    if (!recordTo.isEmpty())
        appLog().i(QStringLiteral("[camera] gravando %1").arg(built.withSound ? QStringLiteral("com som")
                                                                               : QStringLiteral("sem som")));
}

QFuture<void> GstCameraSession::stopPipeline()
{
    GstElement* pipeline = std::exchange(m_pipeline, nullptr);
    if (!pipeline)
        return QtFuture::makeReadyFuture();
    // Stopping joins GStreamer's threads: never on the UI thread.
    return runOnWorker(QThreadPool::globalInstance(), [pipeline, hold = m_hold] { gstStopCamera(pipeline); });
}

void GstCameraSession::attachViewfinder(QObject* sink)
{
    m_frames->attach(sink);
}

void GstCameraSession::detachViewfinder(QObject* sink)
{
    m_frames->detach(sink);
}

QCoro::Task<QImage> GstCameraSession::takePhoto()
{
    if (!m_pipeline || !m_tap || m_closed)
        throw AppException(kNoPicture);
    gstAbandon(m_photo, kNoPicture);
    auto photo = std::make_shared<QPromise<QImage>>();
    photo->start();
    m_photo = photo;
    m_tap->photoWanted = true;
    QTimer::singleShot(kPhotoTimeoutMs, this, [weak = std::weak_ptr(photo)] {
        if (const auto late = weak.lock(); late && !late->future().isFinished()) {
            late->setException(std::make_exception_ptr(AppException(kNoPicture)));
            late->finish();
        }
    });
    QFuture<QImage> taken = photo->future();
    const QImage image = co_await taken;
    if (image.isNull())
        throw AppException(kNoPicture);
    co_return image;
}

QCoro::Task<> GstCameraSession::startRecording(QString path)
{
    QPointer<GstCameraSession> self(this);
    if (m_closed)
        throw AppException(kClosed);
    QFuture<QStringList> checking =
        runOnWorker(QThreadPool::globalInstance(), [] { return GstRuntime::missingFactories(kRecorderFactories + kSoundFactories); });
    const QStringList missing = co_await checking;
    if (!self || m_closed)
        co_return;
    QStringList videoMissing = missing;
    videoMissing.removeIf([](const QString& name) { return kSoundFactories.contains(name); });
    if (!videoMissing.isEmpty())
        throw AppException(kMissingParts.arg(videoMissing.join(QStringLiteral(", "))));
    // Without the sound's encoder the video is recorded silent, as without a microphone.
    m_canEncodeSound = videoMissing.size() == missing.size();

    // The recorder opens the camera again: the viewfinder lets it go first.
    QFuture<void> stopping = stopPipeline();
    co_await stopping;
    if (!self || m_closed)
        co_return;
    auto launching = launch(path);
    co_await launching;
}

QCoro::Task<> GstCameraSession::stopRecording()
{
    QPointer<GstCameraSession> self(this);
    if (!m_pipeline || m_closed)
        throw AppException(kVideoNotFinished);
    gstAbandon(m_end, kVideoNotFinished);
    auto end = std::make_shared<QPromise<void>>();
    end->start();
    m_end = end;
    QTimer::singleShot(kFinishTimeoutMs, this, [weak = std::weak_ptr(end)] {
        if (const auto late = weak.lock(); late && !late->future().isFinished()) {
            late->setException(std::make_exception_ptr(AppException(kVideoNotFinished, QStringLiteral("no end of stream"))));
            late->finish();
        }
    });
    // The end of stream runs through the encoders and the muxer, which then writes the
    // file's index; the pipeline says so once every sink has it.
    gst_element_send_event(m_pipeline, gst_event_new_eos());
    QFuture<void> ended = end->future();
    co_await ended;
    if (!self)
        co_return;
    QFuture<void> stopping = stopPipeline();
    co_await stopping;
}

QFuture<void> GstCameraSession::close()
{
    if (!m_closed) {
        m_closed = true;
        gstAbandon(m_photo, kClosed);
        gstAbandon(m_end, kClosed);
        stopPipeline();
        m_hold.reset();
    }
    return m_released;
}

void GstCameraSession::onFirstFrame(quint64 serial)
{
    if (serial == m_serial && !m_closed)
        emit firstFrame();
}

void GstCameraSession::onPhoto(quint64 serial, const QImage& image)
{
    if (serial != m_serial || !m_photo)
        return;
    const std::shared_ptr<QPromise<QImage>> photo = std::exchange(m_photo, nullptr);
    if (photo->future().isFinished())
        return;
    photo->addResult(image);
    photo->finish();
}

void GstCameraSession::onEnd(quint64 serial)
{
    if (serial != m_serial || !m_end)
        return;
    const std::shared_ptr<QPromise<void>> end = std::exchange(m_end, nullptr);
    if (!end->future().isFinished())
        end->finish();
}

void GstCameraSession::onFailure(quint64 serial, const QString& message, const QString& detail)
{
    if (serial != m_serial || m_closed)
        return;
    appLog().w(QStringLiteral("[camera] a câmera falhou: %1").arg(detail));
    stopAfter(message);
}

void GstCameraSession::onCameraEnded(quint64 serial)
{
    // a finishing recording sends its own end through the viewfinder
    if (serial != m_serial || m_closed || m_end)
        return;
    appLog().w(QStringLiteral("[camera] a câmera parou de enviar imagens"));
    stopAfter(kCameraEnded);
}

void GstCameraSession::stopAfter(const QString& message)
{
    gstAbandon(m_photo, message);
    gstAbandon(m_end, kVideoNotFinished);
    stopPipeline();
    emit failed(message);
}

#include "gst_camera_session.moc"
