#include "gst_call_fixture.h"
#include "platform/webrtc/rtc_media_stream.h"
#include "plugins/webrtc/gst_capture_session.h"
#include "plugins/webrtc/gst_peer_connection.h"
#include "plugins/webrtc/gst_web_rtc_stack.h"
#include "support/harness/await_task.h"
#include "support/harness/failure_of.h"
#include "support/harness/loopback_call_party.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <gst/gst.h>

#include <QJsonArray>
#include <QTest>

#include <utility>
#include <vector>

namespace {

/// Generous: the machine may be busy; every wait ends as soon as its condition holds.
constexpr int kCallWaitMs = 60000;

/// While it lives, GStreamer's device monitor finds no microphone and no camera, whatever
/// this machine has: every device provider is ranked below the monitor's reach.
class NoCaptureDevices {
public:
    NoCaptureDevices()
    {
        GList* providers = gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_DEVICE_PROVIDER_FACTORY);
        for (GList* item = providers; item; item = item->next) {
            auto* provider = GST_PLUGIN_FEATURE(gst_object_ref(item->data));
            m_ranks.emplace_back(provider, gst_plugin_feature_get_rank(provider));
            gst_plugin_feature_set_rank(provider, GST_RANK_NONE);
        }
        gst_plugin_feature_list_free(providers);
    }
    ~NoCaptureDevices()
    {
        for (const auto& [provider, rank] : m_ranks) {
            gst_plugin_feature_set_rank(provider, rank);
            gst_object_unref(provider);
        }
    }
    NoCaptureDevices(const NoCaptureDevices&) = delete;
    NoCaptureDevices& operator=(const NoCaptureDevices&) = delete;

private:
    std::vector<std::pair<GstPluginFeature*, guint>> m_ranks;
};

} // namespace

// The calls' capture on GStreamer: the devices the options name, else the system's first
// ones, never a stand-in; without one the capture fails with words that name it. A call's
// pipelines are all freed once it is hung up.
class TestGstWebRtcStack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // (Also starts GStreamer, whose registry NoCaptureDevices changes.)
        if (const QString missing = gstCallElementsMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    // A capture whose device is missing or unusable fails with words that name it, and
    // leaves nothing in GStreamer, even once its pipeline was built (a camera that is not
    // there fails only when the pipeline starts). It fails that capture alone: with the
    // microphone there, a voice call on the same stack then starts.
    void aMissingDeviceIsNamed_data()
    {
        const QString microphone = LoopbackCallParty::stackOptions().audioSource.value();
        QTest::addColumn<bool>("video");
        QTest::addColumn<std::optional<QString>>("audioSource");
        QTest::addColumn<std::optional<QString>>("videoSource");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("voiceCallAfter");
        QTest::newRow("video call, no camera") << true << std::optional(microphone) << std::optional<QString>()
                                               << "Nenhuma câmera encontrada." << true;
        QTest::newRow("voice call, no microphone") << false << std::optional<QString>() << std::optional<QString>()
                                                   << "Nenhum microfone encontrado." << false;
        QTest::newRow("a camera source that does not build")
            << true << std::optional(microphone) << std::optional<QString>("videotestsrc ! no_such_element")
            << "A câmera indicada em KOVA_CAMERA_SOURCE não pôde ser aberta." << true;
        QTest::newRow("a camera that is not there")
            << true << std::optional(microphone) << std::optional<QString>("v4l2src device=/nonexistent/video9")
            << "Não foi possível usar o microfone ou a câmera." << true;
    }
    void aMissingDeviceIsNamed()
    {
        QFETCH(bool, video);
        QFETCH(std::optional<QString>, audioSource);
        QFETCH(std::optional<QString>, videoSource);
        QFETCH(QString, failure);
        QFETCH(bool, voiceCallAfter);
        WebRtcStackOptions options = LoopbackCallParty::stackOptions();
        options.audioSource = audioSource;
        options.videoSource = videoSource;
        GstWebRtcStack stack(options);
        NoCaptureDevices noDevices;

        QCOMPARE(failureOf([&] { awaitTask(stack.getUserMedia(RtcMediaConstraints{true, video})); }), failure);
        QCOMPARE(GstCaptureSession::livePipelines(), 0);
        if (!voiceCallAfter)
            return;

        std::shared_ptr<RtcMediaStream> voice;
        const QString voiceFailure =
            failureOf([&] { voice = awaitTask(stack.getUserMedia(RtcMediaConstraints{true, false})); });
        QCOMPARE(voiceFailure, QString());
        QCOMPARE(voice->tracks().size(), 1);
        QCOMPARE(voice->tracks().first()->kind(), RtcMediaTrack::Kind::Audio);
        QCOMPARE(GstCaptureSession::livePipelines(), 1);
        awaitTask(voice->dispose());
        voice.reset();
        QTRY_COMPARE_WITH_TIMEOUT(GstCaptureSession::livePipelines(), 0, kCallWaitMs);
    }

    // A video call between two parties, connected, then hung up on both sides: nothing of
    // it is left in GStreamer, so the microphone and the camera are free again.
    void aHungUpCallLeavesNoPipeline()
    {
        FakeChatServer server;
        QVERIFY(server.start() != 0);
        server.state().callSignals.iceReply = QJsonObject{{"iceServers", QJsonArray{QJsonObject{{"urls", QJsonArray()}}}}};
        const WebRtcStackOptions options = LoopbackCallParty::stackOptions();
        LoopbackCallParty ana(server, "ana", std::make_shared<GstWebRtcStack>(options));
        LoopbackCallParty bruno(server, "bruno", std::make_shared<GstWebRtcStack>(options));
        const Call call = seedLoopbackCall(server, 910, {"ana", "bruno"}, true);
        awaitTask(ana.engine().startOutgoing(call, "ana", {"bruno"}));
        awaitTask(bruno.engine().acceptIncoming(call, "bruno", {"ana"}));
        QTRY_VERIFY_WITH_TIMEOUT(ana.videoBuffersFrom("bruno") > 5 && bruno.videoBuffersFrom("ana") > 5, kCallWaitMs);
        QCOMPARE(GstCaptureSession::livePipelines(), 2);

        awaitTask(ana.engine().hangup());
        awaitTask(bruno.engine().hangup());
        QTRY_COMPARE_WITH_TIMEOUT(GstCaptureSession::livePipelines(), 0, kCallWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(GstPeerConnection::liveWebRtcBins(), 0, kCallWaitMs);
    }
};

KOVA_TEST_GUILESS_MAIN(TestGstWebRtcStack)
#include "tst_gst_web_rtc_stack.moc"
