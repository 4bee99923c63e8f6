// The call screens: the incoming call, a voice call under way, a one-to-one video call with
// the self view, the group grid, the invite sheet and the call history, over the demo
// server's people and a scripted WebRTC stack whose streams show still pictures.

#include "services/session/session_providers.h"
#include "shot_registry.h"

#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/calls/data/call_ringback_service.h"
#include "features/calls/data/call_screen_providers.h"
#include "features/calls/data/webrtc_call_service_provider.h"
#include "features/calls/domain/call.h"
#include "features/contacts/data/contacts_providers.h"
#include "platform/power/screen_wake_lock_provider.h"
#include "platform/webrtc/web_rtc_stack_provider.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_data_demo.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/harness/sidebar_harness.h"
#include "support/platform/fake_screen_wake_lock.h"
#include "support/platform/fake_web_rtc_stack.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Each step completes at once and without sound, so the real CallRingbackService can run over it
// in a shot.
class ShotSilentTone final : public RingbackTone {
public:
    QCoro::Task<> carregar() override { co_return; }
    QCoro::Task<> tocar() override { co_return; }
    QCoro::Task<> parar() override { co_return; }
    QCoro::Task<> descartar() override { co_return; }
};

// What a call shot keeps alive while it is taken: the sidebar harness with its fake server, and
// the WebRTC stack that the container also shares.
struct CallShotWorld {
    std::unique_ptr<SidebarHarness> sidebar;
    std::shared_ptr<FakeWebRtcStack> stack = std::make_shared<FakeWebRtcStack>();
    // The body runs before the members are destroyed, so the stack is told to release while the
    // sidebar and its server still exist.
    ~CallShotWorld() { stack->releaseHung(); }
};

// Builds the world in a fixed order: the sidebar harness first, because the server state to seed
// belongs to it, then the demo data, then the overrides. The clock's start is milliseconds times
// 1000, that is, microseconds.
std::shared_ptr<CallShotWorld> callShotWorld(QmlHarness& harness)
{
    auto world = std::make_shared<CallShotWorld>();
    // The history is seeded at the real time of day, so the clock starts there too.
    world->sidebar = std::make_unique<SidebarHarness>(
        harness.container, QStringLiteral("demo"), std::make_shared<FakeClock>(QDateTime::currentMSecsSinceEpoch() * 1000));
    FakeServerState& state = world->sidebar->server().state();
    seedDemoAccounts(state);
    seedDemoContactsAndGroups(state);
    seedDemoContacts(state);
    seedDemoCalls(state);
    state.actingUser = QStringLiteral("demo");
    harness.container.overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("demo")));
    // The provider hands out the very stack the world holds, so the connections a call screen
    // opens are the ones connectCallShotPeers() later drives.
    harness.container.overrideWithValue<WebRtcStack>(webRtcStackProvider, world->stack);
    harness.container.overrideWithValue<ScreenWakeLock>(screenWakeLockProvider, std::make_shared<FakeScreenWakeLock>());
    // The service gets a factory, not a tone: each call of it makes a new silent one.
    harness.container.overrideWithValue(
        callRingbackProvider, std::make_shared<CallRingbackService>([] { return std::make_unique<ShotSilentTone>(); }));
    return world;
}

// The shared_ptr<void> still carries the deleter of CallShotWorld, so the world is destroyed
// properly when the last holder lets go, though its type is hidden.
std::shared_ptr<void> prepareCallShot(QmlHarness& harness)
{
    return callShotWorld(harness);
}

// The same, with pictures for some people (the others answer 404).
std::shared_ptr<void> prepareCallShotWithAvatars(QmlHarness& harness)
{
    auto world = callShotWorld(harness);
    seedDemoAvatars(world->sidebar->server().state());
    return world;
}

/// Puts the call on the server and opens its screen as the caller.
Call openCallShot(QmlHarness& harness, const QString& mode, const QStringList& others)
{
    // Waits for the contacts to load before the call screen opens.
    awaitTask(harness.container.read(contactsRepositoryProvider)->refresh());
    // The user is listed first and everyone has already accepted. With others = {ana, bia, carlos}
    // the call has four participants, three of them remote.
    QJsonArray participants{QJsonObject{{"usuario", "demo"}, {"estado", "aceito"}}};
    for (const QString& other : others)
        participants.append(QJsonObject{{"usuario", other}, {"estado", "aceito"}});
    const QJsonObject json{{"id", 902},
                           {"conversation_id", 3},
                           {"modo", mode},
                           {"estado", "em_curso"},
                           {"iniciado_por", "demo"},
                           {"iniciado_em", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                           {"participantes", participants}};
    const Call call = Call::fromJson(json);
    // The id in the path has to stay the same as the one in the JSON above, 902. The call itself
    // travels along as the route's extra value.
    harness.container.read(routerProvider)->go(QStringLiteral("/call/active/902"), QVariant::fromValue(call));
    return call;
}

/// Every peer connection reports media (video with a still picture) and connects.
void connectCallShotPeers(QmlHarness& harness, FakeWebRtcStack& stack, int count, bool video)
{
    // Connections appear only once the screen has asked for them, hence the wait of up to 5
    // seconds. Its result is not checked: after a timeout the loop works on the connections that
    // are there.
    QTest::qWaitFor([&] { return stack.connections.size() >= count; }, 5000);
    const QList<QColor> colours{QColor(0x8f, 0x5a, 0x3b), QColor(0x3b, 0x6e, 0x8f), QColor(0x5b, 0x8f, 0x3b),
                                QColor(0x7a, 0x3b, 0x8f)};
    for (int i = 0; i < stack.connections.size(); ++i) {
        // The list can hold null entries, which are passed over, yet they still use up an index
        // and so a colour.
        FakeRtcPeerConnection* pc = stack.connections.at(i);
        if (!pc)
            continue;
        QList<std::shared_ptr<RtcMediaTrack>> tracks{std::make_shared<FakeRtcTrack>(RtcMediaTrack::Kind::Audio, "a", nullptr)};
        if (video)
            tracks << std::make_shared<FakeRtcTrack>(RtcMediaTrack::Kind::Video, "v", nullptr);
        auto stream = std::make_shared<FakeRtcStream>(QStringLiteral("peer-%1").arg(i), tracks, nullptr);
        // The colours repeat after four peers: index 3 takes the last one, index 4 the first
        // again.
        stream->pictureColor = colours.at(i % colours.size());
        // The stream is reported before the state, so the media is already there when the
        // connection turns to Connected.
        pc->reportTrack(stream);
        pc->reportState(RtcConnectionState::Connected);
    }
    // The streams the stack itself lists share one dark colour, apart from the four given to the
    // peers.
    for (const auto& stream : stack.streams)
        stream->pictureColor = QColor(0x2f, 0x4f, 0x4f);
    harness.waitUntilStill();
}

// The cast holds only because callShotWorld() put a FakeWebRtcStack behind the provider; a shot
// prepared in another way must not call this.
FakeWebRtcStack& shotStack(QmlHarness& harness)
{
    return static_cast<FakeWebRtcStack&>(*harness.container.read(webRtcStackProvider));
}

// Each entry gives a name, a starting route, the session state, the preparation and the steps that
// lead to the picture. The call screens start at "/" and are opened by their steps, because they
// need an extra value that a plain route cannot carry.
const ShotRegistrar callsShots({
    {"calls-history", "/calls", RouterSessionState::Authenticated, prepareCallShot,
     [](QmlHarness& harness) {
         harness.waitUntilShown("callsList");
         harness.waitUntilStill();
     }},
    {"call-incoming", "/", RouterSessionState::Authenticated, prepareCallShot,
     [](QmlHarness& harness) {
         // The incoming screen is given a map, unlike the active one, which is given a Call. An
         // empty invited_by means that nobody else is named as inviting.
         const QVariantMap extra{{"caller", "ana"}, {"caller_name", "Ana Souza"}, {"mode", "video"}, {"invited_by", ""}};
         harness.container.read(routerProvider)->go(QStringLiteral("/call/incoming/901"), extra);
         harness.waitUntilShown("incomingCallerName");
         harness.waitUntilStill();
     }},
    {"call-incoming-picture", "/", RouterSessionState::Authenticated, prepareCallShotWithAvatars,
     [](QmlHarness& harness) {
         // The same caller as in the shot above, but in audio mode and over the server seeded with
         // pictures.
         const QVariantMap extra{{"caller", "ana"}, {"caller_name", "Ana Souza"}, {"mode", "audio"}, {"invited_by", ""}};
         harness.container.read(routerProvider)->go(QStringLiteral("/call/incoming/901"), extra);
         harness.waitUntilShown("incomingCallerName");
         harness.waitUntilStill();
     }},
    {"call-voice", "/", RouterSessionState::Authenticated, prepareCallShot,
     [](QmlHarness& harness) {
         openCallShot(harness, "audio", {"ana"});
         // The layout has to be up before the one peer is connected.
         harness.waitUntilShown("callVoiceLayout");
         connectCallShotPeers(harness, shotStack(harness), 1, false);
         // Done after the connection, so a duration counted on this clock from that moment reads
         // 65 seconds, or 1:05.
         advanceShotClock(harness, 65s);
         harness.waitUntilStill();
     }},
    {"call-video", "/", RouterSessionState::Authenticated, prepareCallShot,
     [](QmlHarness& harness) {
         openCallShot(harness, "video", {"ana"});
         harness.waitUntilShown("callVideoLayout");
         connectCallShotPeers(harness, shotStack(harness), 1, true);
         // Waited for only after the peer has connected with video.
         harness.waitUntilShown("callSelfView");
         harness.waitUntilStill();
     }},
    {"call-group", "/", RouterSessionState::Authenticated, prepareCallShot,
     [](QmlHarness& harness) {
         openCallShot(harness, "video", {"ana", "bia", "carlos"});
         // One connection for each of the three others; the helper's own wait covers the time the
         // screen needs to open them, and the grid is awaited afterwards.
         connectCallShotPeers(harness, shotStack(harness), 3, true);
         harness.waitUntilShown("callGroupGrid");
         harness.waitUntilStill();
     }},
    {"call-invite", "/", RouterSessionState::Authenticated, prepareCallShot,
     [](QmlHarness& harness) {
         openCallShot(harness, "audio", {"ana"});
         harness.waitUntilShown("callVoiceLayout");
         connectCallShotPeers(harness, shotStack(harness), 1, false);
         // Without the button nothing is clicked, and the picture shows the voice call as it
         // stands.
         if (QQuickItem* add = harness.find("callAddParticipant"))
             harness.click(add);
         harness.waitUntilStill();
     }},
});

} // namespace
