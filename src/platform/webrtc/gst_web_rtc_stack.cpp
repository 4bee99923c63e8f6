#include "platform/webrtc/gst_web_rtc_stack.h"

#include "core/async/run_on_worker.h"
#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"
#include "platform/webrtc/video_frame_fanout.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <cstring>
#include <functional>
#include <stdexcept>

#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>
#include <gst/video/video.h>
#pragma pop_macro("signals")

namespace {

const char* const kGstAudioRtpCaps = "application/x-rtp,media=audio,encoding-name=OPUS,payload=96,clock-rate=48000";
const char* const kGstVideoRtpCaps = "application/x-rtp,media=video,encoding-name=VP8,payload=97,clock-rate=90000";

// --- Start-up -----------------------------------------------------------------------------

/// The factories a call needs beside the configured sources and sinks.
const char* const kGstNeededElements[] = {
    "webrtcbin",   "nicesrc",    "nicesink",    "dtlssrtpenc", "dtlssrtpdec", "rtpbin",        "opusenc",
    "opusdec",     "rtpopuspay", "rtpopusdepay", "vp8enc",      "vp8dec",      "rtpvp8pay",     "rtpvp8depay",
    "audioconvert", "audioresample", "volume",  "videoconvert", "videoscale",  "videorate",     "valve",
    "queue",       "tee",        "decodebin",   "fakesink",
};

struct GstStartState {
    std::mutex mutex;
    bool started = false;
    bool ok = false;
    QString failure;
};

GstStartState& gstStartState()
{
    static GstStartState state;
    return state;
}

/// The first word of each element of a gst-launch description ("a x=1 ! b" gives a, b).
QStringList gstFactoriesOf(const QString& description)
{
    QStringList factories;
    for (const QString& part : description.split(QLatin1Char('!'), Qt::SkipEmptyParts)) {
        const QString first = part.trimmed().section(QLatin1Char(' '), 0, 0);
        if (!first.isEmpty() && !first.contains(QLatin1Char('/')) && !first.contains(QLatin1Char('=')))
            factories.append(first);
    }
    return factories;
}

QStringList gstMissingFactories(const GstWebRtcStack::Options& options)
{
    QStringList wanted;
    for (const char* name : kGstNeededElements)
        wanted.append(QString::fromLatin1(name));
    wanted += gstFactoriesOf(options.audioSource) + gstFactoriesOf(options.videoSource) + gstFactoriesOf(options.audioSink)
              + gstFactoriesOf(options.videoSink);
    QStringList missing;
    for (const QString& name : std::as_const(wanted)) {
        GstElementFactory* factory = gst_element_factory_find(name.toUtf8().constData());
        if (!factory) {
            if (!missing.contains(name))
                missing.append(name);
        } else {
            gst_object_unref(factory);
        }
    }
    return missing;
}

/// Starts GStreamer (on a worker thread: the registry scan may take a while).
bool gstInitialise()
{
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        appLog().w(QStringLiteral("[call] GStreamer não iniciou: %1").arg(QString::fromUtf8(error ? error->message : "?")));
        if (error)
            g_error_free(error);
        return false;
    }
#ifndef KOVA_DEVELOPMENT_BUILD
    // A shipped build prints nothing of GStreamer's debug output, which may carry the
    // TURN credentials of a call.
    gst_debug_set_active(FALSE);
    gst_debug_set_default_threshold(GST_LEVEL_NONE);
    gst_debug_remove_log_function(gst_debug_log_default);
#endif
    return true;
}

QString gstUnavailableText(const QStringList& missing)
{
    if (missing.isEmpty())
        return QStringLiteral("As chamadas não estão disponíveis neste computador: o GStreamer não pôde ser iniciado.");
    return QStringLiteral("As chamadas não estão disponíveis neste computador: faltam componentes do GStreamer (%1).")
        .arg(missing.join(QStringLiteral(", ")));
}

GstBusSyncReply gstOnBusMessage(GstBus*, GstMessage* message, gpointer)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING) {
        GError* error = nullptr;
        gchar* debug = nullptr;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
            gst_message_parse_error(message, &error, &debug);
        else
            gst_message_parse_warning(message, &error, &debug);
        appLog().d(QStringLiteral("[call] GStreamer %1: %2")
                       .arg(QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))),
                            QString::fromUtf8(error ? error->message : "?")));
        if (error)
            g_error_free(error);
        g_free(debug);
    }
    return GST_BUS_DROP;
}

GstElement* gstNewPipeline(const QString& description)
{
    GstElement* pipeline = nullptr;
    if (description.isEmpty()) {
        pipeline = gst_pipeline_new(nullptr);
    } else {
        GError* error = nullptr;
        pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
        if (error) {
            const QString text = QString::fromUtf8(error->message);
            g_error_free(error);
            if (pipeline)
                gst_object_unref(pipeline);
            throw std::runtime_error(text.toStdString());
        }
    }
    if (!pipeline)
        throw std::runtime_error("pipeline");
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    gst_bus_set_sync_handler(bus, gstOnBusMessage, nullptr, nullptr);
    gst_object_unref(bus);
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        throw std::runtime_error("the capture could not start");
    }
    return pipeline;
}

bool gstIsLoopbackCandidate(const QString& candidate)
{
    // "candidate:<foundation> <component> <transport> <priority> <address> <port> typ ..."
    const QStringList fields = candidate.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return fields.size() > 4 && fields.at(4) == QLatin1String("127.0.0.1");
}

/// "stun:host:port" as webrtcbin's "stun://host:port".
QString gstStunUri(const QString& url)
{
    if (url.startsWith(QLatin1String("stun:")) && !url.startsWith(QLatin1String("stun://")))
        return QStringLiteral("stun://") + url.mid(5);
    return url;
}

/// "turn:host:port?transport=udp" with credentials as "turn://user:pass@host:port?...".
QString gstTurnUri(const QString& url, const QString& username, const QString& credential)
{
    QString scheme = url.section(QLatin1Char(':'), 0, 0);
    QString rest = url.section(QLatin1Char(':'), 1);
    if (rest.startsWith(QLatin1String("//")))
        rest = rest.mid(2);
    return scheme + QStringLiteral("://") + QString::fromUtf8(QUrl::toPercentEncoding(username)) + QLatin1Char(':')
           + QString::fromUtf8(QUrl::toPercentEncoding(credential)) + QLatin1Char('@') + rest;
}

QString gstMediaKindOf(GstPad* pad)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    QString kind;
    if (caps && gst_caps_get_size(caps) > 0) {
        const QString name = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
        kind = name.section(QLatin1Char('/'), 0, 0);
    }
    if (caps)
        gst_caps_unref(caps);
    return kind;
}

/// A decoded I420 buffer as a frame of its own (the planes copied: GStreamer reuses its
/// buffers as soon as the handoff returns).
QVideoFrame gstFrameOf(GstBuffer* buffer, GstPad* pad)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        return {};
    GstVideoInfo info;
    const bool known = gst_video_info_from_caps(&info, caps);
    gst_caps_unref(caps);
    if (!known || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_I420)
        return {};
    GstVideoFrame source;
    if (!gst_video_frame_map(&source, &info, buffer, GST_MAP_READ))
        return {};
    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    QVideoFrame frame(QVideoFrameFormat(QSize(width, height), QVideoFrameFormat::Format_YUV420P));
    if (frame.map(QVideoFrame::WriteOnly)) {
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane == 0 ? height : (height + 1) / 2;
            const int bytes = plane == 0 ? width : (width + 1) / 2;
            const auto* from = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&source, plane));
            const int fromStride = GST_VIDEO_FRAME_PLANE_STRIDE(&source, plane);
            uchar* to = frame.bits(plane);
            const int toStride = frame.bytesPerLine(plane);
            for (int row = 0; row < rows; ++row)
                memcpy(to + row * toStride, from + row * fromStride, size_t(std::min(bytes, std::min(fromStride, toStride))));
        }
        frame.unmap();
    } else {
        frame = {};
    }
    gst_video_frame_unmap(&source);
    return frame;
}

using GstFanoutRef = std::shared_ptr<VideoFrameFanout>;

void gstFreeFanoutRef(gpointer data, GClosure*)
{
    delete static_cast<GstFanoutRef*>(data);
}

/// A frame reached a drawing sink (on GStreamer's streaming thread): converted only while
/// some view shows the stream.
void gstOnFrameHandoff(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data)
{
    const GstFanoutRef& fanout = *static_cast<GstFanoutRef*>(data);
    if (!fanout->hasSinks())
        return;
    const QVideoFrame frame = gstFrameOf(buffer, pad);
    if (frame.isValid())
        fanout->deliver(frame);
}

/// Feeds the frames of the fakesink named `name` inside `bin` to `fanout`.
void gstConnectFrames(GstElement* bin, const char* name, const GstFanoutRef& fanout)
{
    GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), name);
    if (!sink)
        return;
    g_signal_connect_data(sink, "handoff", G_CALLBACK(gstOnFrameHandoff), new GstFanoutRef(fanout), gstFreeFanoutRef,
                          GConnectFlags(0));
    gst_object_unref(sink);
}

} // namespace

// --- Session: one pipeline per capture ----------------------------------------------------

struct GstWebRtcStack::Session {
    GstElement* pipeline = nullptr;
    GstElement* audioTee = nullptr;
    GstElement* videoTee = nullptr;
    GstElement* volume = nullptr;
    GstElement* valve = nullptr;
    /// The camera's own picture, for the self view.
    std::shared_ptr<VideoFrameFanout> selfFrames = std::make_shared<VideoFrameFanout>();

    ~Session()
    {
        GstElement* owned[] = {audioTee, videoTee, volume, valve};
        for (GstElement* element : owned)
            if (element)
                gst_object_unref(element);
        if (GstElement* p = std::exchange(pipeline, nullptr)) {
            // Stopping joins GStreamer's threads: never on the caller's thread.
            QThreadPool::globalInstance()->start([p] {
                gst_element_set_state(p, GST_STATE_NULL);
                gst_object_unref(p);
            });
        }
    }
};

namespace {

class GstLocalTrack final : public RtcMediaTrack {
public:
    GstLocalTrack(Kind kind, QString id, std::shared_ptr<GstWebRtcStack::Session> session)
        : m_kind(kind)
        , m_id(std::move(id))
        , m_session(std::move(session))
    {
    }
    Kind kind() const override { return m_kind; }
    QString id() const override { return m_id; }
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override
    {
        m_enabled = enabled;
        apply();
    }
    QCoro::Task<> stop() override
    {
        m_stopped = true;
        apply();
        co_return;
    }
    GstElement* tee() const { return m_kind == Kind::Audio ? m_session->audioTee : m_session->videoTee; }
    const std::shared_ptr<GstWebRtcStack::Session>& session() const { return m_session; }

private:
    void apply()
    {
        const bool on = m_enabled && !m_stopped;
        if (m_kind == Kind::Audio && m_session->volume)
            g_object_set(m_session->volume, "mute", on ? FALSE : TRUE, nullptr);
        if (m_kind == Kind::Video && m_session->valve)
            g_object_set(m_session->valve, "drop", on ? FALSE : TRUE, nullptr);
    }

    Kind m_kind;
    QString m_id;
    bool m_enabled = true;
    bool m_stopped = false;
    std::shared_ptr<GstWebRtcStack::Session> m_session;
};

class GstLocalStream final : public RtcMediaStream {
public:
    GstLocalStream(QString id, QList<std::shared_ptr<RtcMediaTrack>> tracks, std::shared_ptr<GstWebRtcStack::Session> session)
        : m_id(std::move(id))
        , m_tracks(std::move(tracks))
        , m_session(std::move(session))
    {
    }
    QString id() const override { return m_id; }
    QList<std::shared_ptr<RtcMediaTrack>> tracks() const override { return m_tracks; }
    QCoro::Task<> dispose() override
    {
        m_tracks.clear();
        m_session.reset();
        co_return;
    }
    void attachVideoSink(QVideoSink* sink) override
    {
        if (m_session)
            m_session->selfFrames->attach(sink);
    }
    void detachVideoSink(QVideoSink* sink) override
    {
        if (m_session)
            m_session->selfFrames->detach(sink);
    }

private:
    QString m_id;
    QList<std::shared_ptr<RtcMediaTrack>> m_tracks;
    std::shared_ptr<GstWebRtcStack::Session> m_session;
};

class GstRemoteTrack final : public RtcMediaTrack {
public:
    GstRemoteTrack(Kind kind, QString id)
        : m_kind(kind)
        , m_id(std::move(id))
    {
    }
    Kind kind() const override { return m_kind; }
    QString id() const override { return m_id; }
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    QCoro::Task<> stop() override { co_return; }

private:
    Kind m_kind;
    QString m_id;
    bool m_enabled = true;
};

class GstRemoteStream final : public RtcMediaStream, public GstRemoteMediaCounter {
public:
    explicit GstRemoteStream(QString id)
        : m_id(std::move(id))
    {
    }
    QString id() const override { return m_id; }
    QList<std::shared_ptr<RtcMediaTrack>> tracks() const override
    {
        std::lock_guard lock(m_mutex);
        return m_tracks;
    }
    QCoro::Task<> dispose() override { co_return; }
    void attachVideoSink(QVideoSink* sink) override { m_frames->attach(sink); }
    void detachVideoSink(QVideoSink* sink) override { m_frames->detach(sink); }
    const std::shared_ptr<VideoFrameFanout>& frames() const { return m_frames; }
    qint64 audioBuffers() const override { return m_audio.load(); }
    qint64 videoBuffers() const override { return m_video.load(); }

    void addTrack(RtcMediaTrack::Kind kind)
    {
        std::lock_guard lock(m_mutex);
        m_tracks.append(std::make_shared<GstRemoteTrack>(kind, m_id + QStringLiteral("-%1").arg(m_tracks.size())));
    }
    std::atomic<qint64>& counter(RtcMediaTrack::Kind kind) { return kind == RtcMediaTrack::Kind::Audio ? m_audio : m_video; }

private:
    QString m_id;
    mutable std::mutex m_mutex;
    QList<std::shared_ptr<RtcMediaTrack>> m_tracks;
    std::atomic<qint64> m_audio{0};
    std::atomic<qint64> m_video{0};
    std::shared_ptr<VideoFrameFanout> m_frames = std::make_shared<VideoFrameFanout>();
};

class GstPeerConnection;

/// What GStreamer's threads share with a peer connection: the object to hand calls to
/// (cleared when it goes) and what the receiving side builds.
struct GstPeerBridge {
    std::mutex mutex;
    GstPeerConnection* target = nullptr;
    std::shared_ptr<GstRemoteStream> remote;
    GstWebRtcStack::Options options;
    GstElement* pipeline = nullptr; // owned by the session
    QList<GstElement*> receivers;   // added to the pipeline for this peer, one ref each

    /// Runs `call` on the target's thread, queued; nothing when the target is gone.
    void post(std::function<void(GstPeerConnection&)> call);
};

using GstBridgeRef = std::shared_ptr<GstPeerBridge>;

void gstFreeBridgeRef(gpointer data, GClosure*)
{
    delete static_cast<GstBridgeRef*>(data);
}

template <typename T>
struct GstPromiseContext {
    std::shared_ptr<QPromise<T>> promise;
    QString field;
};

class GstPeerConnection final : public RtcPeerConnection {
public:
    GstPeerConnection(std::shared_ptr<GstWebRtcStack::Session> session, GstElement* webrtc, GstBridgeRef bridge)
        : m_session(std::move(session))
        , m_webrtc(webrtc)
        , m_bridge(std::move(bridge))
    {
        std::lock_guard lock(m_bridge->mutex);
        m_bridge->target = this;
    }

    ~GstPeerConnection() override
    {
        {
            std::lock_guard lock(m_bridge->mutex);
            m_bridge->target = nullptr;
        }
        if (!m_closed) {
            // Stopping joins GStreamer's threads: never on the caller's thread.
            QThreadPool::globalInstance()->start(
                [session = m_session, webrtc = m_webrtc, bridge = m_bridge, feeders = m_feeders] {
                    release(session, webrtc, bridge, feeders);
                });
        } else {
            gst_object_unref(m_webrtc);
        }
    }

    void addTrack(std::shared_ptr<RtcMediaTrack> track, std::shared_ptr<RtcMediaStream>) override
    {
        auto* local = dynamic_cast<GstLocalTrack*>(track.get());
        if (!local || !local->tee() || m_closed)
            throw std::runtime_error("not a track of this stack");
        if (local->session() != m_session)
            throw std::runtime_error("a track of another capture");
        GstElement* queue = gst_element_factory_make("queue", nullptr);
        if (!queue)
            throw std::runtime_error("queue");
        // Until this connection is negotiated its input is held: the queue then drops its
        // oldest buffers rather than fill and stall the tee, which would starve the other
        // peers' branches (and keep a branch added meanwhile from ever getting its caps).
        g_object_set(queue, "leaky", 2 /* downstream */, nullptr);
        gst_bin_add(GST_BIN(m_session->pipeline), queue);
        // The branch runs before the tee feeds it. A buffer the tee pushes into a pad not yet
        // active comes back "flushing", and the capture's live source then stops for good:
        // every peer of the call would stop hearing (and seeing) this user.
        gst_element_sync_state_with_parent(queue);
        GstPad* teePad = gst_element_request_pad_simple(local->tee(), "src_%u");
        GstPad* queueSink = gst_element_get_static_pad(queue, "sink");
        GstPad* queueSrc = gst_element_get_static_pad(queue, "src");
        // The codec is fixed when the pad is made, so an answer made before the first
        // buffer arrives still sends this track.
        GstCaps* caps = gst_caps_from_string(local->kind() == RtcMediaTrack::Kind::Audio ? kGstAudioRtpCaps : kGstVideoRtpCaps);
        GstPadTemplate* sinkTemplate = gst_element_get_pad_template(m_webrtc, "sink_%u");
        GstPad* webrtcSink = sinkTemplate ? gst_element_request_pad(m_webrtc, sinkTemplate, nullptr, caps) : nullptr;
        gst_caps_unref(caps);
        const bool linked = teePad && webrtcSink && gst_pad_link(queueSrc, webrtcSink) == GST_PAD_LINK_OK
                            && gst_pad_link(teePad, queueSink) == GST_PAD_LINK_OK;
        gst_object_unref(queueSink);
        gst_object_unref(queueSrc);
        if (webrtcSink)
            gst_object_unref(webrtcSink);
        if (!linked) {
            if (teePad) {
                gst_element_release_request_pad(local->tee(), teePad);
                gst_object_unref(teePad);
            }
            gst_element_set_state(queue, GST_STATE_NULL);
            gst_bin_remove(GST_BIN(m_session->pipeline), queue);
            throw std::runtime_error("the track could not be linked");
        }
        m_feeders.append({local->tee(), teePad, queue});
    }

    QCoro::Task<RtcSessionDescription> createOffer(RtcOfferOptions) override
    {
        auto future = describe("create-offer", QStringLiteral("offer"));
        const RtcSessionDescription description = co_await future;
        co_return description;
    }

    QCoro::Task<RtcSessionDescription> createAnswer(RtcOfferOptions) override
    {
        auto future = describe("create-answer", QStringLiteral("answer"));
        const RtcSessionDescription description = co_await future;
        co_return description;
    }

    QCoro::Task<> setLocalDescription(RtcSessionDescription description) override
    {
        auto future = apply("set-local-description", description);
        co_await future;
    }

    QCoro::Task<> setRemoteDescription(RtcSessionDescription description) override
    {
        QPointer<GstPeerConnection> self(this);
        auto future = apply("set-remote-description", description);
        co_await future;
        if (self)
            m_remote = description;
    }

    std::optional<RtcSessionDescription> remoteDescription() const override { return m_remote; }

    QCoro::Task<> addCandidate(RtcIceCandidate candidate) override
    {
        if (m_closed || !candidate.candidate || candidate.candidate->isEmpty())
            co_return;
        if (m_bridge->options.loopbackOnly && !gstIsLoopbackCandidate(*candidate.candidate))
            co_return;
        const QByteArray text = candidate.candidate->toUtf8();
        g_signal_emit_by_name(m_webrtc, "add-ice-candidate", guint(candidate.sdpMLineIndex.value_or(0)), text.constData());
        co_return;
    }

    QCoro::Task<> restartIce() override
    {
        // webrtcbin 1.22 has no ICE restart: a failed connection stays failed.
        appLog().d(QStringLiteral("[call] restartIce: não suportado por esta pilha"));
        co_return;
    }

    QCoro::Task<> close() override
    {
        if (m_closed)
            co_return;
        m_closed = true;
        QPointer<GstPeerConnection> self(this);
        auto session = m_session;
        auto bridge = m_bridge;
        auto feeders = m_feeders;
        GstElement* webrtc = m_webrtc;
        gst_object_ref(webrtc);
        auto releasing = runOnWorker(QThreadPool::globalInstance(), [session, webrtc, bridge, feeders] {
            release(session, webrtc, bridge, feeders);
            return true;
        });
        co_await releasing;
        if (self)
            setState(RtcConnectionState::Closed);
    }

    RtcConnectionState connectionState() const override { return m_state; }

    void setState(RtcConnectionState state)
    {
        if (state == m_state)
            return;
        m_state = state;
        emit connectionStateChanged(state);
    }
    void announceCandidate(const RtcIceCandidate& candidate) { emit iceCandidate(candidate); }
    void announceTrack() { emit track({m_bridge->remote}); }

private:
    struct Feeder {
        GstElement* tee;
        GstPad* teePad;
        GstElement* queue;
    };

    static void release(std::shared_ptr<GstWebRtcStack::Session> session, GstElement* webrtc, GstBridgeRef bridge,
                        QList<Feeder> feeders)
    {
        GstBin* bin = GST_BIN(session->pipeline);
        for (const Feeder& feeder : feeders) {
            GstPad* queueSink = gst_element_get_static_pad(feeder.queue, "sink");
            gst_pad_unlink(feeder.teePad, queueSink);
            gst_object_unref(queueSink);
            gst_element_release_request_pad(feeder.tee, feeder.teePad);
            gst_object_unref(feeder.teePad);
            gst_element_set_state(feeder.queue, GST_STATE_NULL);
            gst_bin_remove(bin, feeder.queue);
        }
        g_signal_handlers_disconnect_matched(webrtc, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, nullptr, nullptr);
        gst_element_set_state(webrtc, GST_STATE_NULL);
        QList<GstElement*> receivers;
        {
            std::lock_guard lock(bridge->mutex);
            receivers = std::exchange(bridge->receivers, {});
        }
        for (GstElement* receiver : receivers) {
            gst_element_set_state(receiver, GST_STATE_NULL);
            gst_bin_remove(bin, receiver);
            gst_object_unref(receiver);
        }
        gst_bin_remove(bin, webrtc);
        gst_object_unref(webrtc);
    }

    static void onDescription(GstPromise* promise, gpointer data)
    {
        auto* context = static_cast<GstPromiseContext<RtcSessionDescription>*>(data);
        const GstStructure* reply = gst_promise_get_reply(promise);
        GstWebRTCSessionDescription* description = nullptr;
        if (reply && gst_structure_has_field(reply, context->field.toUtf8().constData()))
            gst_structure_get(reply, context->field.toUtf8().constData(), GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description,
                              nullptr);
        if (description) {
            gchar* text = gst_sdp_message_as_text(description->sdp);
            context->promise->addResult(RtcSessionDescription{context->field, QString::fromUtf8(text)});
            g_free(text);
            gst_webrtc_session_description_free(description);
        } else {
            context->promise->setException(std::make_exception_ptr(std::runtime_error("webrtcbin gave no description")));
        }
        context->promise->finish();
        gst_promise_unref(promise);
    }

    static void onApplied(GstPromise* promise, gpointer data)
    {
        auto* context = static_cast<GstPromiseContext<bool>*>(data);
        const GstStructure* reply = gst_promise_get_reply(promise);
        GError* error = nullptr;
        if (reply && gst_structure_has_field(reply, "error"))
            gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        if (error) {
            context->promise->setException(std::make_exception_ptr(std::runtime_error(error->message)));
            g_error_free(error);
        } else {
            context->promise->addResult(true);
        }
        context->promise->finish();
        gst_promise_unref(promise);
    }

    template <typename T>
    static void freeContext(gpointer data)
    {
        delete static_cast<GstPromiseContext<T>*>(data);
    }

    QFuture<RtcSessionDescription> describe(const char* action, const QString& field)
    {
        auto promise = std::make_shared<QPromise<RtcSessionDescription>>();
        promise->start();
        QFuture<RtcSessionDescription> future = promise->future();
        if (m_closed) {
            promise->setException(std::make_exception_ptr(std::runtime_error("closed")));
            promise->finish();
            return future;
        }
        GstPromise* gstPromise = gst_promise_new_with_change_func(
            onDescription, new GstPromiseContext<RtcSessionDescription>{promise, field}, freeContext<RtcSessionDescription>);
        g_signal_emit_by_name(m_webrtc, action, nullptr, gstPromise);
        return future;
    }

    QFuture<bool> apply(const char* action, const RtcSessionDescription& description)
    {
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        QFuture<bool> future = promise->future();
        GstSDPMessage* sdp = nullptr;
        gst_sdp_message_new(&sdp);
        const QByteArray text = description.sdp.toUtf8();
        GstWebRTCSDPType type = GST_WEBRTC_SDP_TYPE_OFFER;
        if (description.type == u"answer")
            type = GST_WEBRTC_SDP_TYPE_ANSWER;
        else if (description.type == u"pranswer")
            type = GST_WEBRTC_SDP_TYPE_PRANSWER;
        else if (description.type != u"offer")
            sdp = nullptr;
        if (m_closed || !sdp
            || gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.constData()), guint(text.size()), sdp)
                   != GST_SDP_OK) {
            if (sdp)
                gst_sdp_message_free(sdp);
            promise->setException(std::make_exception_ptr(std::runtime_error("unusable session description")));
            promise->finish();
            return future;
        }
        GstWebRTCSessionDescription* webrtcDescription = gst_webrtc_session_description_new(type, sdp);
        GstPromise* gstPromise =
            gst_promise_new_with_change_func(onApplied, new GstPromiseContext<bool>{promise, QString()}, freeContext<bool>);
        g_signal_emit_by_name(m_webrtc, action, webrtcDescription, gstPromise);
        gst_webrtc_session_description_free(webrtcDescription);
        return future;
    }

    std::shared_ptr<GstWebRtcStack::Session> m_session;
    GstElement* m_webrtc;
    GstBridgeRef m_bridge;
    QList<Feeder> m_feeders;
    std::optional<RtcSessionDescription> m_remote;
    RtcConnectionState m_state = RtcConnectionState::New;
    bool m_closed = false;
};

void GstPeerBridge::post(std::function<void(GstPeerConnection&)> call)
{
    std::lock_guard lock(mutex);
    if (!target)
        return;
    GstPeerConnection* pc = target;
    QMetaObject::invokeMethod(pc, [pc, call = std::move(call)] { call(*pc); }, Qt::QueuedConnection);
}

// --- GStreamer callbacks (its threads) ----------------------------------------------------

void gstOnIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data)
{
    const GstBridgeRef& bridge = *static_cast<GstBridgeRef*>(data);
    const QString text = QString::fromUtf8(candidate ? candidate : "");
    if (bridge->options.loopbackOnly && !text.isEmpty() && !gstIsLoopbackCandidate(text))
        return;
    RtcIceCandidate ice;
    if (!text.isEmpty())
        ice.candidate = text;
    ice.sdpMLineIndex = int(mline);
    bridge->post([ice](GstPeerConnection& pc) { pc.announceCandidate(ice); });
}

void gstOnConnectionState(GstElement* webrtc, GParamSpec*, gpointer data)
{
    const GstBridgeRef& bridge = *static_cast<GstBridgeRef*>(data);
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "connection-state", &state, nullptr);
    RtcConnectionState mapped = RtcConnectionState::New;
    switch (state) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: mapped = RtcConnectionState::Connecting; break;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: mapped = RtcConnectionState::Connected; break;
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: mapped = RtcConnectionState::Disconnected; break;
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: mapped = RtcConnectionState::Failed; break;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: mapped = RtcConnectionState::Closed; break;
    default: break;
    }
    bridge->post([mapped](GstPeerConnection& pc) { pc.setState(mapped); });
}

GstPadProbeReturn gstCountBuffer(GstPad*, GstPadProbeInfo*, gpointer data)
{
    static_cast<std::atomic<qint64>*>(data)->fetch_add(1);
    return GST_PAD_PROBE_OK;
}

void gstOnDecodedPad(GstElement*, GstPad* pad, gpointer data)
{
    const GstBridgeRef& bridge = *static_cast<GstBridgeRef*>(data);
    const QString kind = gstMediaKindOf(pad);
    if (kind != u"audio" && kind != u"video")
        return;
    const bool audio = kind == u"audio";
    const QString description = audio ? QStringLiteral("queue ! audioconvert ! audioresample ! ") + bridge->options.audioSink
                                      : QStringLiteral("queue ! videoconvert ! video/x-raw,format=I420 ! ") + bridge->options.videoSink;
    GError* error = nullptr;
    GstElement* sink = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    if (error) {
        appLog().d(QStringLiteral("[call] saída de mídia falhou: %1").arg(QString::fromUtf8(error->message)));
        g_error_free(error);
        if (sink)
            gst_object_unref(sink);
        return;
    }
    gst_object_ref(sink);
    gst_bin_add(GST_BIN(bridge->pipeline), sink);
    if (!audio)
        gstConnectFrames(sink, "kova_frames", bridge->remote->frames());
    // Running before it is linked, as every branch added to the playing pipeline: a pad not
    // yet active would answer the decoder "flushing" and stop the peer's stream.
    gst_element_sync_state_with_parent(sink);
    GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
    const RtcMediaTrack::Kind trackKind = audio ? RtcMediaTrack::Kind::Audio : RtcMediaTrack::Kind::Video;
    gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_BUFFER, gstCountBuffer, &bridge->remote->counter(trackKind), nullptr);
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
    {
        std::lock_guard lock(bridge->mutex);
        bridge->receivers.append(sink);
    }
    bridge->remote->addTrack(trackKind);
    bridge->post([](GstPeerConnection& pc) { pc.announceTrack(); });
}

void gstOnIncomingPad(GstElement*, GstPad* pad, gpointer data)
{
    const GstBridgeRef& bridge = *static_cast<GstBridgeRef*>(data);
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
    if (!decoder)
        return;
    gst_object_ref(decoder);
    g_signal_connect_data(decoder, "pad-added", G_CALLBACK(gstOnDecodedPad), new GstBridgeRef(bridge), gstFreeBridgeRef,
                          GConnectFlags(0));
    gst_bin_add(GST_BIN(bridge->pipeline), decoder);
    gst_element_sync_state_with_parent(decoder);
    GstPad* decoderSink = gst_element_get_static_pad(decoder, "sink");
    gst_pad_link(pad, decoderSink);
    gst_object_unref(decoderSink);
    std::lock_guard lock(bridge->mutex);
    bridge->receivers.append(decoder);
}

/// Restricts ICE to the loopback address, without ICE-TCP.
void gstLimitIceToLoopback(GstElement* webrtc)
{
    GstObject* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (!ice)
        return;
    gboolean added = FALSE;
    if (g_signal_lookup("add-local-ip-address", G_OBJECT_TYPE(ice)))
        g_signal_emit_by_name(ice, "add-local-ip-address", "127.0.0.1", &added);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "ice-tcp"))
        g_object_set(ice, "ice-tcp", FALSE, nullptr);
    gst_object_unref(ice);
}

} // namespace

// --- The stack ----------------------------------------------------------------------------

GstWebRtcStack::GstWebRtcStack()
    : GstWebRtcStack(Options{})
{
}

GstWebRtcStack::GstWebRtcStack(Options options)
    : m_options(std::move(options))
{
}

GstWebRtcStack::~GstWebRtcStack() = default;

QStringList GstWebRtcStack::missingElements(const Options& options)
{
    if (!gstInitialise())
        return {QStringLiteral("gstreamer")};
    return gstMissingFactories(options);
}

QCoro::Task<> GstWebRtcStack::ensureStarted()
{
    GstStartState& state = gstStartState();
    {
        std::lock_guard lock(state.mutex);
        if (state.started) {
            if (!state.ok)
                throw AppException(state.failure);
            co_return;
        }
    }
    const Options options = m_options;
    auto checking = runOnWorker(QThreadPool::globalInstance(), [options] { return missingElements(options); });
    const QStringList missing = co_await checking;
    std::lock_guard lock(state.mutex);
    if (!state.started) {
        state.started = true;
        state.ok = missing.isEmpty();
        state.failure = gstUnavailableText(missing);
        if (!state.ok)
            appLog().w(QStringLiteral("[call] chamadas indisponíveis; faltam: %1").arg(missing.join(QStringLiteral(", "))));
    }
    if (!state.ok)
        throw AppException(state.failure);
}

std::shared_ptr<GstWebRtcStack::Session> GstWebRtcStack::currentSession()
{
    return m_session;
}

QCoro::Task<std::shared_ptr<RtcMediaStream>> GstWebRtcStack::getUserMedia(RtcMediaConstraints constraints)
{
    auto starting = ensureStarted();
    co_await starting;
    QString description = m_options.audioSource
                          + QStringLiteral(" ! queue ! audioconvert ! audioresample ! volume name=kova_volume ! opusenc ! "
                                           "rtpopuspay pt=96 ! %1 ! tee name=kova_atee allow-not-linked=true")
                                .arg(QLatin1String(kGstAudioRtpCaps));
    if (constraints.video)
        description += QStringLiteral(" ") + m_options.videoSource
                       + QStringLiteral(" ! queue ! videoconvert ! videoscale ! videorate ! "
                                        "video/x-raw,format=I420,width=320,height=240,framerate=15/1 ! tee name=kova_vself ! "
                                        "queue leaky=downstream max-size-buffers=2 ! fakesink name=kova_self sync=false "
                                        "signal-handoffs=true kova_vself. ! queue ! valve name=kova_valve drop=false ! "
                                        "vp8enc deadline=1 cpu-used=8 keyframe-max-dist=30 ! rtpvp8pay pt=97 ! %1 ! "
                                        "tee name=kova_vtee allow-not-linked=true")
                             .arg(QLatin1String(kGstVideoRtpCaps));
    auto building = runOnWorker(QThreadPool::globalInstance(), [description] { return gstNewPipeline(description); });
    GstElement* pipeline = nullptr;
    try {
        pipeline = co_await building;
    } catch (const std::exception& e) {
        throw AppException(QStringLiteral("Não foi possível usar o microfone ou a câmera."), QString::fromUtf8(e.what()));
    }
    auto session = std::make_shared<Session>();
    session->pipeline = pipeline;
    session->audioTee = gst_bin_get_by_name(GST_BIN(pipeline), "kova_atee");
    session->videoTee = gst_bin_get_by_name(GST_BIN(pipeline), "kova_vtee");
    session->volume = gst_bin_get_by_name(GST_BIN(pipeline), "kova_volume");
    session->valve = gst_bin_get_by_name(GST_BIN(pipeline), "kova_valve");
    if (constraints.video)
        gstConnectFrames(pipeline, "kova_self", session->selfFrames);
    m_session = session;

    static std::atomic<int> counter{0};
    const int n = ++counter;
    QList<std::shared_ptr<RtcMediaTrack>> tracks{
        std::make_shared<GstLocalTrack>(RtcMediaTrack::Kind::Audio, QStringLiteral("audio-%1").arg(n), session)};
    if (constraints.video)
        tracks.append(std::make_shared<GstLocalTrack>(RtcMediaTrack::Kind::Video, QStringLiteral("video-%1").arg(n), session));
    co_return std::make_shared<GstLocalStream>(QStringLiteral("local-%1").arg(n), tracks, session);
}

QCoro::Task<std::shared_ptr<RtcPeerConnection>> GstWebRtcStack::createPeerConnection(QJsonObject configuration)
{
    auto starting = ensureStarted();
    co_await starting;
    if (!m_session) {
        auto building = runOnWorker(QThreadPool::globalInstance(), [] { return gstNewPipeline(QString()); });
        auto session = std::make_shared<Session>();
        session->pipeline = co_await building;
        m_session = session;
    }
    const std::shared_ptr<Session> session = m_session;

    QString stun;
    QStringList turns;
    if (!m_options.loopbackOnly) {
        for (const QJsonValue& server : configuration.value(QStringLiteral("iceServers")).toArray()) {
            const QJsonObject entry = server.toObject();
            for (const QJsonValue& url : entry.value(QStringLiteral("urls")).toArray()) {
                const QString text = url.toString();
                if (text.startsWith(QLatin1String("stun:")) && stun.isEmpty())
                    stun = gstStunUri(text);
                else if (text.startsWith(QLatin1String("turn:")) || text.startsWith(QLatin1String("turns:")))
                    turns.append(gstTurnUri(text, entry.value(QStringLiteral("username")).toString(),
                                            entry.value(QStringLiteral("credential")).toString()));
            }
        }
    }

    auto bridge = std::make_shared<GstPeerBridge>();
    bridge->options = m_options;
    bridge->pipeline = session->pipeline;
    static std::atomic<int> counter{0};
    bridge->remote = std::make_shared<GstRemoteStream>(QStringLiteral("remote-%1").arg(++counter));
    const bool loopbackOnly = m_options.loopbackOnly;

    auto adding = runOnWorker(QThreadPool::globalInstance(), [session, bridge, stun, turns, loopbackOnly] {
        GstElement* webrtc = gst_element_factory_make("webrtcbin", nullptr);
        if (!webrtc)
            throw std::runtime_error("webrtcbin");
        gst_object_ref(webrtc);
        g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
        if (!stun.isEmpty())
            g_object_set(webrtc, "stun-server", stun.toUtf8().constData(), nullptr);
        for (const QString& turn : turns) {
            gboolean added = FALSE;
            g_signal_emit_by_name(webrtc, "add-turn-server", turn.toUtf8().constData(), &added);
        }
        if (loopbackOnly)
            gstLimitIceToLoopback(webrtc);
        g_signal_connect_data(webrtc, "on-ice-candidate", G_CALLBACK(gstOnIceCandidate), new GstBridgeRef(bridge),
                              gstFreeBridgeRef, GConnectFlags(0));
        g_signal_connect_data(webrtc, "notify::connection-state", G_CALLBACK(gstOnConnectionState), new GstBridgeRef(bridge),
                              gstFreeBridgeRef, GConnectFlags(0));
        g_signal_connect_data(webrtc, "pad-added", G_CALLBACK(gstOnIncomingPad), new GstBridgeRef(bridge), gstFreeBridgeRef,
                              GConnectFlags(0));
        gst_bin_add(GST_BIN(session->pipeline), webrtc);
        gst_element_sync_state_with_parent(webrtc);
        return webrtc;
    });
    GstElement* webrtc = co_await adding;
    co_return std::make_shared<GstPeerConnection>(session, webrtc, bridge);
}

QCoro::Task<> GstWebRtcStack::switchCamera(std::shared_ptr<RtcMediaTrack>)
{
    co_return;
}

QCoro::Task<> GstWebRtcStack::setSpeakerphone(bool)
{
    co_return;
}
