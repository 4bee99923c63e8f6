#include "features/calls/data/mesh_webrtc_call_service.h"

#include "core/async/detached.h"
#include "core/async/wake_signal.h"
#include "core/async/within_deadline.h"
#include "core/errors/app_exception.h"
#include "core/json/json_read.h"
#include "core/logger/app_logger.h"
#include "core/result/error_cause.h"
#include "features/calls/data/call_signaling.h"
#include "features/calls/data/calls_api.h"
#include "features/calls/data/ice_config_api.h"

#include <QCoro/QCoroSignal>
#include <QJsonArray>
#include <QPointer>

#include <algorithm>
#include <limits>

namespace {

// A release step (closing a connection, stopping a track, disposing a stream) holds its
// object until it ends: a step the engine stops waiting for after its limit runs on, and
// must not find its object gone.
template <typename Object>
QCoro::Task<> meshReleaseHolding(std::shared_ptr<Object> object, QCoro::Task<> (Object::*release)())
{
    co_await (object.get()->*release)();
}

QString meshLower(const QString& text)
{
    return text.toLower();
}

/// The text of the failure being handled, for a diagnostic line.
QString meshFailureText()
{
    return ErrorCause::describeException(std::current_exception());
}

std::optional<RtcSessionDescription> meshDescriptionFrom(const QJsonValue& payload)
{
    if (!payload.isObject())
        return std::nullopt;
    const QJsonObject map = payload.toObject();
    const std::optional<QString> sdp = JsonRead::text(map.value(QLatin1String("sdp")));
    const std::optional<QString> type = JsonRead::text(map.value(QLatin1String("type")));
    if (!sdp || !type)
        return std::nullopt;
    return RtcSessionDescription{*type, *sdp};
}

std::optional<RtcIceCandidate> meshCandidateFrom(const QJsonValue& payload)
{
    if (!payload.isObject())
        return std::nullopt;
    const QJsonObject map = payload.toObject();
    RtcIceCandidate candidate;
    candidate.candidate = JsonRead::text(map.value(QLatin1String("candidate")));
    candidate.sdpMid = JsonRead::text(map.value(QLatin1String("sdpMid")));
    if (const std::optional<qint64> index = JsonRead::integer(map.value(QLatin1String("sdpMLineIndex"))))
        if (*index >= 0 && *index <= std::numeric_limits<int>::max())
            candidate.sdpMLineIndex = static_cast<int>(*index);
    return candidate;
}

QJsonObject meshDescriptionPayload(const RtcSessionDescription& description)
{
    return QJsonObject{{QStringLiteral("type"), description.type}, {QStringLiteral("sdp"), description.sdp}};
}

} // namespace

MeshWebrtcCallService::MeshWebrtcCallService(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
}

MeshWebrtcCallService::~MeshWebrtcCallService() = default;

bool MeshWebrtcCallService::meshOffersTo(const QString& initiator, const QString& me, const QString& peer)
{
    const QString i = meshLower(initiator);
    const QString m = meshLower(me);
    const QString p = meshLower(peer);
    if (m == i)
        return true;
    if (p == i)
        return false;
    return m < p;
}

std::optional<qint64> MeshWebrtcCallService::currentCallId() const
{
    if (!m_call)
        return std::nullopt;
    return m_call->id;
}

QCoro::Task<> MeshWebrtcCallService::startOutgoing(Call call, QString me, QStringList participants)
{
    return start(std::move(call), true, std::move(me), std::move(participants));
}

QCoro::Task<> MeshWebrtcCallService::acceptIncoming(Call call, QString me, QStringList participants)
{
    return start(std::move(call), false, std::move(me), std::move(participants));
}

QCoro::Task<> MeshWebrtcCallService::start(Call call, bool isCaller, QString me, QStringList participants)
{
    QPointer<MeshWebrtcCallService> self(this);
    if (m_call || !m_peers.isEmpty() || m_localMedia) {
        m_call.reset();
        ++m_generation;
        co_await teardown();
        if (!self)
            co_return;
    }
    // A teardown started elsewhere (a hang-up) may still be releasing the previous call.
    while (m_tearingDown && m_teardownDone) {
        const std::shared_ptr<WakeSignal> done = m_teardownDone;
        co_await qCoro(done.get(), &WakeSignal::fired);
        if (!self)
            co_return;
    }

    const quint64 generation = ++m_generation;
    m_call = call;
    m_isCaller = isCaller;
    m_me = me;
    m_kind = call.kind;
    m_muted = false;
    m_speakerOn = false;
    m_cameraOff = false;
    m_connected = false;
    m_known.clear();
    m_refreshing.clear();
    m_strangers.clear();
    for (const QString& name : call.peers)
        m_known.insert(meshLower(name));
    for (const QString& name : participants)
        m_known.insert(meshLower(name));
    setFailure(QString());

    emitState(RtcCallState::Connecting);
    setPhase(RtcPhase::Preparing);

    QCoro::Task<QJsonObject> iceFetch = iceConfigOrEmpty();

    const std::shared_ptr<WebRtcStack> stack = m_deps.stack();
    std::shared_ptr<RtcMediaStream> media;
    bool captureFailed = false;
    QString userText;
    try {
        auto capturing = stack->getUserMedia(RtcMediaConstraints{true, call.kind == CallKind::Video});
        media = co_await capturing;
    } catch (...) {
        captureFailed = true;
        appLog().d(QStringLiteral("getUserMedia falhou: %1").arg(meshFailureText()), std::current_exception());
        try {
            throw;
        } catch (const AppException& e) {
            userText = e.message();
        } catch (...) {
        }
    }
    if (captureFailed) {
        if (!self || !isCurrent(generation))
            co_return;
        setFailure(userText);
        co_await hangup();
        co_return;
    }
    if (!self || !isCurrent(generation)) {
        // The call went while the capture ran: its media is released at once.
        detached(meshReleaseHolding(media, &RtcMediaStream::dispose), FailureLine::debug(QStringLiteral("[call] release of a late capture falhou")));
        co_return;
    }
    m_localMedia = media;
    if (m_localMedia)
        emit localStreamChanged();
    applyTrackFlags();

    if (m_kind == CallKind::Video) {
        co_await setSpeaker(true);
        if (!self || !isCurrent(generation))
            co_return;
    }

    const QJsonObject configuration = co_await iceFetch;
    if (!self || !isCurrent(generation))
        co_return;

    QStringList wanted;
    const QString meLower = meshLower(me);
    for (const QString& name : participants) {
        if (name.trimmed().isEmpty() || meshLower(name) == meLower || wanted.contains(name))
            continue;
        wanted.append(name);
    }
    for (const QString& name : wanted) {
        std::shared_ptr<Peer> peer = peerNamed(name);
        if (!peer)
            peer = createPeer(name);
        if (!peer->pc && !peer->configuring) {
            co_await configurePeer(peer, configuration);
            if (!self || !isCurrent(generation))
                co_return;
        }
    }

    m_pollTimer = m_deps.clock->createTimer();
    m_pollTick = 0;
    m_signalCursor = 0;
    connect(m_pollTimer.get(), &ClockTimer::timeout, this,
            [this] { detached(pollSignals(), QStringLiteral("[call] poll de sinais")); });
    m_pollTimer->start(kPollInterval);
    detached(pollSignals(), QStringLiteral("[call] poll de sinais"));

    setPhase(isCaller ? RtcPhase::Ringing : RtcPhase::Connecting);
}

std::shared_ptr<MeshWebrtcCallService::Peer> MeshWebrtcCallService::peerNamed(const QString& username) const
{
    for (const auto& peer : m_peers)
        if (peer->username == username)
            return peer;
    return nullptr;
}

std::shared_ptr<MeshWebrtcCallService::Peer> MeshWebrtcCallService::createPeer(const QString& username)
{
    auto peer = std::make_shared<Peer>();
    peer->username = username;
    m_peers.append(peer);
    publishPeers();
    return peer;
}

bool MeshWebrtcCallService::isKnown(const QString& username) const
{
    return m_known.contains(meshLower(username));
}

void MeshWebrtcCallService::noteInvited(const QString& username)
{
    if (!username.trimmed().isEmpty()) {
        m_known.insert(meshLower(username));
        m_strangers.remove(meshLower(username));
    }
}

QCoro::Task<> MeshWebrtcCallService::configurePeer(std::shared_ptr<Peer> peer, std::optional<QJsonObject> configuration)
{
    if (!m_call)
        co_return;
    QPointer<MeshWebrtcCallService> self(this);
    const quint64 generation = m_generation;
    peer->configuring = true;
    std::shared_ptr<RtcPeerConnection> pc;
    try {
        QJsonObject config;
        if (configuration) {
            config = *configuration;
        } else {
            auto fetching = iceConfig();
            config = co_await fetching;
            if (!self || !isCurrent(generation) || peerNamed(peer->username) != peer) {
                peer->configuring = false;
                co_return;
            }
        }
        const std::shared_ptr<WebRtcStack> stack = m_deps.stack();
        auto creating = stack->createPeerConnection(config);
        pc = co_await creating;
        if (!self || !isCurrent(generation) || peerNamed(peer->username) != peer) {
            // Nobody wants this connection any more.
            detached(meshReleaseHolding(pc, &RtcPeerConnection::close),
                     FailureLine::debug(QStringLiteral("[call] close of an unused connection falhou")));
            peer->configuring = false;
            co_return;
        }
        peer->pc = pc;
        if (m_localMedia) {
            for (const auto& track : m_localMedia->tracks()) {
                try {
                    pc->addTrack(track, m_localMedia);
                } catch (...) {
                    appLog().d(QStringLiteral("addTrack falhou: %1").arg(meshFailureText()));
                }
            }
        }
        installHandlers(peer, pc.get());
        const QString initiator = m_call->initiatedBy.value_or(QString());
        if (meshOffersTo(initiator, m_me, peer->username)) {
            co_await sendOffer(peer);
        } else {
            const QString pronto = QStringLiteral("pronto");
            co_await send(peer->username, pronto, QJsonValue());
        }
    } catch (...) {
        appLog().d(QStringLiteral("_configurePeer(%1) falhou: %2").arg(peer->username, meshFailureText()),
                   std::current_exception());
        if (pc && peer->pc == pc)
            peer->pc.reset();
        if (pc)
            detached(meshReleaseHolding(pc, &RtcPeerConnection::close),
                     FailureLine::debug(QStringLiteral("[call] close of a failed connection falhou")));
    }
    peer->configuring = false;
}

void MeshWebrtcCallService::installHandlers(const std::shared_ptr<Peer>& peer, RtcPeerConnection* pc)
{
    const std::weak_ptr<Peer> weak = peer;
    connect(pc, &RtcPeerConnection::iceCandidate, this, [this, weak](const RtcIceCandidate& candidate) {
        const auto peer = weak.lock();
        if (!peer || !candidate.candidate)
            return;
        const QString type = QStringLiteral("candidate");
        detached(send(peer->username, type, candidate.toMap()), QStringLiteral("[call] candidate"));
    });
    connect(pc, &RtcPeerConnection::track, this, [this, weak](const QList<std::shared_ptr<RtcMediaStream>>& streams) {
        const auto peer = weak.lock();
        if (!peer || streams.isEmpty() || peerNamed(peer->username) != peer)
            return;
        onRemoteStream(peer, streams.first());
        appLog().d(QStringLiteral("onTrack: stream remoto recebido de %1").arg(peer->username));
    });
    connect(pc, &RtcPeerConnection::connectionStateChanged, this, [this, weak](RtcConnectionState state) {
        if (const auto peer = weak.lock())
            onConnectionState(peer, state);
    });
}

void MeshWebrtcCallService::onRemoteStream(const std::shared_ptr<Peer>& peer, std::shared_ptr<RtcMediaStream> stream)
{
    peer->remoteStream = stream;
    QHash<QString, std::shared_ptr<RtcMediaStream>> streams = m_remoteStreams;
    if (!m_remoteOrder.contains(peer->username))
        m_remoteOrder.append(peer->username);
    streams.insert(peer->username, std::move(stream));
    publishRemoteStreams(std::move(streams));
}

void MeshWebrtcCallService::onConnectionState(const std::shared_ptr<Peer>& peer, RtcConnectionState state)
{
    if (peerNamed(peer->username) != peer)
        return;
    switch (state) {
    case RtcConnectionState::Failed:
        detached(restartIce(peer), QStringLiteral("[call] restartIce"));
        break;
    case RtcConnectionState::Closed:
        if (!m_tearingDown && allClosed())
            detached(hangup(), QStringLiteral("[call] hang-up after every connection closed"));
        break;
    case RtcConnectionState::Connected:
        m_connected = true;
        emitState(RtcCallState::Connected);
        break;
    default:
        appLog().d(QStringLiteral("connectionState(%1) = %2").arg(peer->username, rtcConnectionStateName(state)));
        break;
    }
}

bool MeshWebrtcCallService::allClosed() const
{
    for (const auto& peer : m_peers)
        if (!peer->pc || peer->pc->connectionState() != RtcConnectionState::Closed)
            return false;
    return true;
}

RtcOfferOptions MeshWebrtcCallService::offerOptions() const
{
    return RtcOfferOptions{true, m_kind == CallKind::Video};
}

QCoro::Task<> MeshWebrtcCallService::sendOffer(std::shared_ptr<Peer> peer)
{
    const std::shared_ptr<RtcPeerConnection> pc = peer->pc;
    if (!pc)
        co_return;
    QPointer<MeshWebrtcCallService> self(this);
    const quint64 generation = m_generation;
    try {
        auto creating = pc->createOffer(offerOptions());
        const RtcSessionDescription offer = co_await creating;
        if (!self || !isCurrent(generation))
            co_return;
        auto setting = pc->setLocalDescription(offer);
        co_await setting;
        if (!self || !isCurrent(generation))
            co_return;
        const QString type = QStringLiteral("offer");
        co_await send(peer->username, type, meshDescriptionPayload(offer));
    } catch (...) {
        appLog().d(QStringLiteral("_sendOffer erro: %1").arg(meshFailureText()));
    }
}

QCoro::Task<> MeshWebrtcCallService::send(QString to, QString type, QJsonValue payload)
{
    if (!m_call)
        co_return;
    const qint64 callId = m_call->id;
    const std::shared_ptr<CallSignaling> signaling = m_deps.signaling();
    try {
        auto sending = signaling->send(callId, to, payload, type);
        co_await sending;
    } catch (...) {
        appLog().d(QStringLiteral("_send(%1 → %2) falhou: %3").arg(type, to, meshFailureText()));
    }
}

QCoro::Task<> MeshWebrtcCallService::pollSignals()
{
    if (!m_call || m_pollInFlight)
        co_return;
    ++m_pollTick;
    if (m_connected && m_pollTick % 3 != 0)
        co_return;
    QPointer<MeshWebrtcCallService> self(this);
    auto polling = pollOnce();
    co_await polling;
    if (self)
        emit pollSettled();
}

QCoro::Task<> MeshWebrtcCallService::pollOnce()
{
    QPointer<MeshWebrtcCallService> self(this);
    const quint64 generation = m_generation;
    const int tick = m_pollTick;
    const qint64 callId = m_call->id;
    m_pollInFlight = true;
    try {
        const std::shared_ptr<CallSignaling> signaling = m_deps.signaling();
        auto polling = signaling->poll(callId, m_signalCursor);
        const QList<CallSignal> batch = co_await polling;
        if (!self || !isCurrent(generation))
            co_return;
        qint64 highest = m_signalCursor;
        bool held = false;
        for (const CallSignal& signal : batch) {
            if (!m_call || m_call->id != callId || m_generation != generation) {
                if (m_generation == generation)
                    m_pollInFlight = false;
                co_return;
            }
            auto applying = onSignal(signal);
            const bool applied = co_await applying;
            if (!self)
                co_return;
            if (!applied)
                held = true;
            highest = std::max(highest, signal.signalId);
        }
        if (!isCurrent(generation))
            co_return;
        if (!held && highest > m_signalCursor)
            m_signalCursor = highest;
        if (tick % 6 == 0) {
            const std::shared_ptr<CallsApi> calls = m_deps.callsApi();
            auto asking = calls->estado(callId);
            const Call server = co_await asking;
            if (!self || !isCurrent(generation))
                co_return;
            if (m_call->id == callId && server.state == CallState::Ended) {
                m_pollInFlight = false;
                co_await hangup();
                co_return;
            }
        }
    } catch (...) {
        appLog().d(QStringLiteral("poll de sinais falhou: %1").arg(meshFailureText()));
        if (!self)
            co_return;
    }
    if (m_generation == generation)
        m_pollInFlight = false;
}

QCoro::Task<bool> MeshWebrtcCallService::onSignal(CallSignal signal)
{
    if (!m_call || signal.callId != m_call->id || signal.sender.isEmpty()
        || (signal.signalId >= 1 && m_seenSignalIds.contains(signal.signalId)))
        co_return true;

    const QString senderLower = meshLower(signal.sender);
    if (senderLower == meshLower(m_me))
        co_return true;
    if (!isKnown(signal.sender)) {
        if (m_strangers.contains(senderLower)) {
            // The server's list does not hold the sender: consumed and ignored.
            if (signal.signalId > 0)
                m_seenSignalIds.insert(signal.signalId);
            appLog().d(QStringLiteral("onSignal: %1 não participa da chamada (tipo=%2); ignorado").arg(signal.sender, signal.kind));
            co_return true;
        }
        if (!m_refreshing.contains(senderLower))
            detached(refreshParticipants(senderLower), QStringLiteral("[call] participant check"));
        co_return false;
    }

    std::shared_ptr<Peer> peer = peerNamed(signal.sender);
    if (!peer)
        peer = createPeer(signal.sender);
    if (!peer->pc && !peer->configuring && m_localMedia) {
        peer->configuring = true;
        detached(configurePeer(peer, std::nullopt), QStringLiteral("[call] configure peer"));
    }
    if (!peer->pc) {
        appLog().d(QStringLiteral("onSignal: PC ainda não pronta para %1 (tipo=%2)").arg(signal.sender, signal.kind));
        co_return false;
    }
    if (signal.signalId > 0)
        m_seenSignalIds.insert(signal.signalId);
    auto applying = applySignal(peer, signal);
    co_await applying;
    co_return true;
}

QCoro::Task<bool> MeshWebrtcCallService::applySignal(std::shared_ptr<Peer> peer, CallSignal signal)
{
    QPointer<MeshWebrtcCallService> self(this);
    const quint64 generation = m_generation;
    const std::shared_ptr<RtcPeerConnection> pc = peer->pc;
    const auto stale = [&] { return !self || !isCurrent(generation) || peer->pc != pc; };
    try {
        if (signal.kind == u"offer") {
            if (pc->remoteDescription())
                co_return true;
            const std::optional<RtcSessionDescription> offer = meshDescriptionFrom(signal.payload);
            if (!offer)
                co_return true;
            auto settingRemote = pc->setRemoteDescription(*offer);
            co_await settingRemote;
            if (stale())
                co_return true;
            auto answering = pc->createAnswer(offerOptions());
            const RtcSessionDescription answer = co_await answering;
            if (stale())
                co_return true;
            auto settingLocal = pc->setLocalDescription(answer);
            co_await settingLocal;
            if (stale())
                co_return true;
            const QString type = QStringLiteral("answer");
            co_await send(signal.sender, type, meshDescriptionPayload(answer));
            if (stale())
                co_return true;
            co_await drainCandidates(peer);
        } else if (signal.kind == u"answer") {
            if (m_isCaller)
                setPhase(RtcPhase::Connecting);
            if (pc->remoteDescription())
                co_return true;
            const std::optional<RtcSessionDescription> answer = meshDescriptionFrom(signal.payload);
            if (!answer)
                co_return true;
            auto settingRemote = pc->setRemoteDescription(*answer);
            co_await settingRemote;
            if (stale())
                co_return true;
            co_await drainCandidates(peer);
        } else if (signal.kind == u"candidate") {
            const std::optional<RtcIceCandidate> candidate = meshCandidateFrom(signal.payload);
            if (!candidate)
                co_return true;
            if (!pc->remoteDescription()) {
                peer->pendingCandidates.append(*candidate);
            } else {
                auto adding = pc->addCandidate(*candidate);
                co_await adding;
            }
        } else if (signal.kind == u"pronto") {
            if (m_isCaller)
                setPhase(RtcPhase::Connecting);
            const QString initiator = m_call->initiatedBy.value_or(QString());
            if (meshOffersTo(initiator, m_me, signal.sender) && !pc->remoteDescription())
                co_await sendOffer(peer);
        }
    } catch (...) {
        appLog().d(QStringLiteral("onSignal erro (tipo=%1, de=%2): %3").arg(signal.kind, signal.sender, meshFailureText()),
                   std::current_exception());
    }
    co_return true;
}

QCoro::Task<> MeshWebrtcCallService::drainCandidates(std::shared_ptr<Peer> peer)
{
    const std::shared_ptr<RtcPeerConnection> pc = peer->pc;
    if (!pc || peer->pendingCandidates.isEmpty())
        co_return;
    const QList<RtcIceCandidate> pending = std::exchange(peer->pendingCandidates, {});
    for (const RtcIceCandidate& candidate : pending) {
        try {
            auto adding = pc->addCandidate(candidate);
            co_await adding;
        } catch (...) {
            appLog().d(QStringLiteral("addCandidate falhou: %1").arg(meshFailureText()));
        }
    }
}

QCoro::Task<> MeshWebrtcCallService::restartIce(std::shared_ptr<Peer> peer)
{
    const std::shared_ptr<RtcPeerConnection> pc = peer->pc;
    if (!pc)
        co_return;
    try {
        auto restarting = pc->restartIce();
        co_await restarting;
    } catch (...) {
        appLog().d(QStringLiteral("restartIce falhou: %1").arg(meshFailureText()));
    }
}

QCoro::Task<> MeshWebrtcCallService::refreshParticipants(QString sender)
{
    if (!m_call)
        co_return;
    QPointer<MeshWebrtcCallService> self(this);
    const quint64 generation = m_generation;
    const qint64 callId = m_call->id;
    m_refreshing.insert(sender);
    try {
        const std::shared_ptr<CallsApi> calls = m_deps.callsApi();
        auto asking = calls->estado(callId);
        const Call server = co_await asking;
        if (!self || m_generation != generation)
            co_return;
        for (const QString& name : server.peers)
            m_known.insert(meshLower(name));
        if (!m_known.contains(sender))
            m_strangers.insert(sender);
    } catch (...) {
        appLog().d(QStringLiteral("[call] consulta de participantes falhou: %1").arg(meshFailureText()));
    }
    if (self && m_generation == generation)
        m_refreshing.remove(sender);
}

void MeshWebrtcCallService::syncParticipants(qint64 callId, const QJsonArray& participants)
{
    if (!m_call || m_call->id != callId)
        return;
    for (const QJsonValue& item : participants) {
        if (!item.isObject())
            continue;
        const QString username = JsonRead::textOrEmpty(item.toObject().value(QLatin1String("usuario")));
        const QString state = JsonRead::textOrEmpty(item.toObject().value(QLatin1String("estado")));
        if (username.isEmpty() || meshLower(username) == meshLower(m_me))
            continue;
        const QString lower = meshLower(username);
        if (state == u"aceito") {
            m_known.insert(lower);
            m_strangers.remove(lower);
            if (m_departedPeers.contains(lower)) {
                QSet<QString> departed = m_departedPeers;
                departed.remove(lower);
                setDepartedPeers(std::move(departed));
            }
            if (m_localMedia) {
                std::shared_ptr<Peer> peer = peerNamed(username);
                if (!peer)
                    peer = createPeer(username);
                if (!peer->pc && !peer->configuring) {
                    peer->configuring = true;
                    detached(configurePeer(peer, std::nullopt), QStringLiteral("[call] configure peer"));
                }
            }
        } else if (state == u"recusado" || state == u"encerrado" || state == u"perdido") {
            QSet<QString> departed = m_departedPeers;
            departed.insert(lower);
            setDepartedPeers(std::move(departed));
            if (peerNamed(username))
                detached(removePeer(username), QStringLiteral("[call] remove peer"));
        }
    }
}

QCoro::Task<> MeshWebrtcCallService::removePeer(QString username)
{
    const std::shared_ptr<Peer> peer = peerNamed(username);
    if (!peer)
        co_return;
    m_peers.removeOne(peer);
    publishPeers();
    QHash<QString, std::shared_ptr<RtcMediaStream>> streams = m_remoteStreams;
    streams.remove(username);
    m_remoteOrder.removeOne(username);
    publishRemoteStreams(std::move(streams));
    const std::shared_ptr<RtcPeerConnection> pc = std::exchange(peer->pc, nullptr);
    const std::shared_ptr<RtcMediaStream> remote = std::exchange(peer->remoteStream, nullptr);
    QPointer<MeshWebrtcCallService> self(this);
    if (pc) {
        disconnect(pc.get(), nullptr, this, nullptr);
        co_await runReleaseStep(meshReleaseHolding(pc, &RtcPeerConnection::close));
        if (!self)
            co_return;
    }
    if (remote)
        co_await runReleaseStep(meshReleaseHolding(remote, &RtcMediaStream::dispose));
}

QCoro::Task<> MeshWebrtcCallService::hangup()
{
    if (!m_call && m_peers.isEmpty() && !m_localMedia)
        co_return;
    QPointer<MeshWebrtcCallService> self(this);
    m_call.reset();
    ++m_generation;
    co_await teardown();
    if (self)
        emitState(RtcCallState::Ended);
}

QCoro::Task<> MeshWebrtcCallService::teardown()
{
    if (m_tearingDown)
        co_return;
    QPointer<MeshWebrtcCallService> self(this);
    m_tearingDown = true;
    const std::shared_ptr<WakeSignal> done = std::make_shared<WakeSignal>();
    m_teardownDone = done;
    std::exception_ptr failure;
    try {
        co_await teardownInternal();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_tearingDown = false;
    m_teardownDone.reset();
    done->fire();
    emit teardownFinished();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> MeshWebrtcCallService::teardownInternal()
{
    QPointer<MeshWebrtcCallService> self(this);
    m_pollTimer.reset();
    m_pollInFlight = false;
    m_pollTick = 0;
    m_signalCursor = 0;
    m_seenSignalIds.clear();
    m_connected = false;
    m_cameraOff = false;

    // What this teardown releases is taken away first, so a call started meanwhile keeps
    // its own peers and media.
    const QList<std::shared_ptr<Peer>> peers = std::exchange(m_peers, {});
    const std::shared_ptr<RtcMediaStream> media = std::exchange(m_localMedia, nullptr);

    if (media)
        emit localStreamChanged();
    m_remoteOrder.clear();
    publishRemoteStreams({});
    publishPeers();
    setDepartedPeers({});

    for (const auto& peer : peers) {
        const std::shared_ptr<RtcPeerConnection> pc = std::exchange(peer->pc, nullptr);
        const std::shared_ptr<RtcMediaStream> remote = std::exchange(peer->remoteStream, nullptr);
        if (pc) {
            disconnect(pc.get(), nullptr, this, nullptr);
            co_await runReleaseStep(meshReleaseHolding(pc, &RtcPeerConnection::close));
            if (!self)
                co_return;
        }
        if (remote) {
            co_await runReleaseStep(meshReleaseHolding(remote, &RtcMediaStream::dispose));
            if (!self)
                co_return;
        }
    }
    if (media) {
        for (const auto& track : media->tracks()) {
            co_await runReleaseStep(meshReleaseHolding(track, &RtcMediaTrack::stop));
            if (!self)
                co_return;
        }
        co_await runReleaseStep(meshReleaseHolding(media, &RtcMediaStream::dispose));
    }
}

namespace {

QCoro::Task<bool> meshReleaseStepDone(QCoro::Task<> step)
{
    co_await std::move(step);
    co_return true;
}

} // namespace

QCoro::Task<> MeshWebrtcCallService::runReleaseStep(QCoro::Task<> step)
{
    try {
        auto bounded = withinDeadline(meshReleaseStepDone(std::move(step)), m_deps.clock, kReleaseStepLimit);
        const std::optional<bool> done = co_await bounded;
        if (!done)
            appLog().d(QStringLiteral("[call] passo de encerramento abandonado após 3 s"));
    } catch (...) {
        appLog().d(QStringLiteral("[call] passo de encerramento falhou: %1").arg(meshFailureText()));
    }
}

QCoro::Task<QJsonObject> MeshWebrtcCallService::iceConfig()
{
    const qint64 now = m_deps.clock->elapsedMs();
    if (m_iceCache && now - m_iceCacheAtMs < kIceCacheMs) {
        const QJsonObject cached = *m_iceCache;
        co_return cached;
    }
    QPointer<MeshWebrtcCallService> self(this);
    const std::shared_ptr<IceConfigApi> api = m_deps.iceConfig();
    auto fetching = api->fetch();
    const QList<IceServer> servers = co_await fetching;
    QJsonArray list;
    for (const IceServer& server : servers)
        list.append(server.toJson());
    const QJsonObject configuration{{QStringLiteral("iceServers"), list}};
    if (self) {
        m_iceCache = configuration;
        m_iceCacheAtMs = m_deps.clock->elapsedMs();
    }
    co_return configuration;
}

QCoro::Task<QJsonObject> MeshWebrtcCallService::iceConfigOrEmpty()
{
    try {
        auto fetching = iceConfig();
        const QJsonObject configuration = co_await fetching;
        co_return configuration;
    } catch (...) {
        appLog().d(QStringLiteral("config ICE falhou (usando fallback vazio): %1").arg(meshFailureText()));
    }
    co_return QJsonObject{{QStringLiteral("iceServers"), QJsonArray()}};
}

void MeshWebrtcCallService::applyTrackFlags()
{
    if (!m_localMedia)
        return;
    for (const auto& track : m_localMedia->tracksOf(RtcMediaTrack::Kind::Audio))
        track->setEnabled(!m_muted);
    for (const auto& track : m_localMedia->tracksOf(RtcMediaTrack::Kind::Video))
        track->setEnabled(!m_cameraOff);
}

QCoro::Task<> MeshWebrtcCallService::toggleMute()
{
    m_muted = !m_muted;
    applyTrackFlags();
    co_return;
}

QCoro::Task<> MeshWebrtcCallService::toggleVideo()
{
    m_cameraOff = !m_cameraOff;
    applyTrackFlags();
    co_return;
}

QCoro::Task<> MeshWebrtcCallService::switchCamera()
{
    if (!m_localMedia)
        co_return;
    const auto video = m_localMedia->tracksOf(RtcMediaTrack::Kind::Video);
    if (video.isEmpty())
        co_return;
    const std::shared_ptr<WebRtcStack> stack = m_deps.stack();
    try {
        auto switching = stack->switchCamera(video.first());
        co_await switching;
    } catch (...) {
        appLog().d(QStringLiteral("switchCamera falhou: %1").arg(meshFailureText()));
    }
}

QCoro::Task<> MeshWebrtcCallService::setSpeaker(bool on)
{
    m_speakerOn = on;
    const std::shared_ptr<WebRtcStack> stack = m_deps.stack();
    try {
        auto switching = stack->setSpeakerphone(on);
        co_await switching;
    } catch (...) {
        appLog().d(QStringLiteral("setSpeaker(%1) ignorado: %2").arg(on ? QStringLiteral("true") : QStringLiteral("false"),
                                                                    meshFailureText()));
    }
}

void MeshWebrtcCallService::publishPeers()
{
    QStringList names;
    for (const auto& peer : m_peers)
        names.append(peer->username);
    m_activePeers = names;
    emit activePeersChanged();
}

void MeshWebrtcCallService::publishRemoteStreams(QHash<QString, std::shared_ptr<RtcMediaStream>> streams)
{
    m_remoteStreams = std::move(streams);
    emit remoteStreamsChanged();
    std::shared_ptr<RtcMediaStream> first;
    for (const QString& name : std::as_const(m_remoteOrder))
        if (m_remoteStreams.contains(name)) {
            first = m_remoteStreams.value(name);
            break;
        }
    if (first != m_remoteStream) {
        m_remoteStream = first;
        emit remoteStreamChanged();
    }
}

void MeshWebrtcCallService::setDepartedPeers(QSet<QString> departed)
{
    m_departedPeers = std::move(departed);
    emit departedPeersChanged();
}

void MeshWebrtcCallService::setPhase(RtcPhase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

void MeshWebrtcCallService::setFailure(const QString& failure)
{
    if (failure == m_failure)
        return;
    m_failure = failure;
    emit failureChanged();
}
