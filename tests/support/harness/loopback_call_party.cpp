#include "support/harness/loopback_call_party.h"

#include "data/http/api_client.h"
#include "data/http/http_interceptor.h"
#include "features/calls/data/call_signaling.h"
#include "features/calls/data/calls_api.h"
#include "features/calls/data/ice_config_api.h"
#include "platform/webrtc/rtc_remote_media_counter.h"
#include "platform/webrtc/web_rtc_plugin.h"

#include <QJsonArray>

namespace {

/// Sends one fixed session cookie with every request.
class LoopbackSessionCookie final : public HttpInterceptor {
public:
    explicit LoopbackSessionCookie(QByteArray session)
        : m_session(std::move(session))
    {
    }
    void onRequest(HttpRequest& request) override
    {
        request.setHeader("Cookie", FakeAuthState::kSessionCookie + '=' + m_session);
    }

private:
    QByteArray m_session;
};

} // namespace

LoopbackCallParty::LoopbackCallParty(FakeChatServer& server, QString username, std::shared_ptr<WebRtcStack> stack)
    : m_username(std::move(username))
    , m_stack(stack ? std::move(stack) : WebRtcPlugin::createStack(stackOptions()))
{
    FakeServerState& state = server.state();
    if (!state.auth.find(m_username))
        state.auth.addAccount(FakeAccount{.name = m_username, .password = QStringLiteral("x")});
    const QByteArray session = "loopback-" + m_username.toUtf8();
    state.auth.sessions.insert(session, m_username);

    auto clock = std::make_shared<SystemClock>();
    m_api = std::make_shared<ApiClient>(server.baseUrl(), clock,
                                        std::vector<std::shared_ptr<HttpInterceptor>>{std::make_shared<LoopbackSessionCookie>(session)});
    auto signaling = std::make_shared<CallSignaling>(m_api);
    auto ice = std::make_shared<IceConfigApi>(m_api);
    auto calls = std::make_shared<CallsApi>(m_api);
    m_engine = std::make_shared<MeshWebrtcCallService>(MeshWebrtcCallService::Dependencies{
        .signaling = [signaling] { return signaling; },
        .iceConfig = [ice] { return ice; },
        .callsApi = [calls] { return calls; },
        .stack = [stack = m_stack] { return stack; },
        .clock = clock,
    });
}

LoopbackCallParty::~LoopbackCallParty() = default;

WebRtcStackOptions LoopbackCallParty::stackOptions()
{
    WebRtcStackOptions options;
    options.audioSource = QStringLiteral("audiotestsrc is-live=true wave=sine freq=440");
    options.videoSource = QStringLiteral("videotestsrc is-live=true pattern=ball");
    options.audioSink = QStringLiteral("fakesink sync=false");
    options.loopbackOnly = true; // the default video sink: frames reach views that attach

    return options;
}

QStringList LoopbackCallParty::missingElements()
{
    return WebRtcPlugin::missingElements(stackOptions());
}

namespace {

const RtcRemoteMediaCounter* loopbackCounterOf(MeshWebrtcCallService& engine, const QString& peer)
{
    const std::shared_ptr<RtcMediaStream> stream = engine.remoteStreams().value(peer);
    return dynamic_cast<const RtcRemoteMediaCounter*>(stream.get());
}

} // namespace

qint64 LoopbackCallParty::audioBuffersFrom(const QString& peer) const
{
    const RtcRemoteMediaCounter* counter = loopbackCounterOf(*m_engine, peer);
    return counter ? counter->audioBuffers() : 0;
}

qint64 LoopbackCallParty::videoBuffersFrom(const QString& peer) const
{
    const RtcRemoteMediaCounter* counter = loopbackCounterOf(*m_engine, peer);
    return counter ? counter->videoBuffers() : 0;
}

Call seedLoopbackCall(FakeChatServer& server, qint64 id, const QStringList& users, bool video)
{
    QJsonArray participants;
    for (const QString& user : users)
        participants.append(QJsonObject{{QStringLiteral("usuario"), user}, {QStringLiteral("estado"), QStringLiteral("aceito")}});
    const QJsonObject call{{QStringLiteral("id"), id},
                           {QStringLiteral("conversation_id"), 1},
                           {QStringLiteral("modo"), video ? QStringLiteral("video") : QStringLiteral("audio")},
                           {QStringLiteral("estado"), QStringLiteral("em_curso")},
                           {QStringLiteral("iniciado_por"), users.value(0)},
                           {QStringLiteral("participantes"), participants}};
    server.state().calls.insert(id, call);
    return Call::fromJson(call);
}
