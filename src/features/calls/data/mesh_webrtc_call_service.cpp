/*
 * Holds one call at a time in a context that its parts read by reference, and takes that call from
 * start to teardown. A start captures media, configures a connection for each wanted participant
 * and then starts the poller; signals from the poller and from outside both pass through onSignal
 * to the intake. A hang-up clears the call, raises the generation and runs the teardown, which
 * empties the roster and the media before it waits on any release. The start compares generations
 * after its waits and gives up when the number has moved on.
 */
#include "features/calls/data/mesh_webrtc_call_service.h"

#include "core/async/detached.h"
#include "core/async/wake_signal.h"
#include "core/errors/app_exception.h"
#include "core/json/json_read.h"
#include "core/logger/app_logger.h"
#include "core/result/error_cause.h"
#include "features/calls/data/mesh_local_media.h"
#include "features/calls/data/mesh_participant_gate.h"
#include "features/calls/data/mesh_peer_negotiator.h"
#include "features/calls/data/mesh_peer_roster.h"
#include "features/calls/data/mesh_signal_intake.h"

#include <QCoro/QCoroSignal>
#include <QJsonArray>
#include <QPointer>

// The parts keep references to m_context and to parts built before them, so this order must match
// the member order in the header: members are built in declaration order and destroyed in reverse.
// The poller comes last and is destroyed first.
MeshWebrtcCallService::MeshWebrtcCallService(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_roster(std::make_unique<MeshPeerRoster>())
    , m_gate(std::make_unique<MeshParticipantGate>(m_context, m_deps.callsApi))
    , m_media(std::make_unique<MeshLocalMedia>(m_deps.stack))
    , m_ice(std::make_unique<MeshIceConfig>(m_deps.iceConfig, m_deps.clock))
    , m_negotiator(std::make_unique<MeshPeerNegotiator>(MeshPeerNegotiator::Parts{
          .context = m_context,
          .roster = *m_roster,
          .media = *m_media,
          .ice = *m_ice,
          .signaling = m_deps.signaling,
          .stack = m_deps.stack,
      }))
    , m_intake(std::make_unique<MeshSignalIntake>(MeshSignalIntake::Parts{
          .context = m_context,
          .gate = *m_gate,
          .roster = *m_roster,
          .media = *m_media,
          .negotiator = *m_negotiator,
      }))
    , m_poller(std::make_unique<MeshSignalPoller>(MeshSignalPoller::Parts{
          .context = m_context,
          .clock = m_deps.clock,
          .signaling = m_deps.signaling,
          .callsApi = m_deps.callsApi,
          .apply = [this](CallSignal signal) { return onSignal(std::move(signal)); },
          .hangup = [this] { return hangup(); },
      }))
{
    connect(m_roster.get(), &MeshPeerRoster::activePeersChanged, this, &MeshWebrtcCallService::activePeersChanged);
    connect(m_roster.get(), &MeshPeerRoster::remoteStreamsChanged, this, &MeshWebrtcCallService::remoteStreamsChanged);
    connect(m_roster.get(), &MeshPeerRoster::remoteStreamChanged, this, &MeshWebrtcCallService::remoteStreamChanged);
    connect(m_roster.get(), &MeshPeerRoster::departedChanged, this, &MeshWebrtcCallService::departedPeersChanged);
    connect(m_media.get(), &MeshLocalMedia::streamChanged, this, &MeshWebrtcCallService::localStreamChanged);
    connect(m_poller.get(), &MeshSignalPoller::settled, this, &MeshWebrtcCallService::pollSettled);
    connect(m_negotiator.get(), &MeshPeerNegotiator::calleeResponded, this, [this] { setPhase(RtcPhase::Connecting); });
    // The connected flag is also what makes the poller skip two of every three ticks.
    connect(m_negotiator.get(), &MeshPeerNegotiator::peerConnected, this, [this] {
        m_context.connected = true;
        emitState(RtcCallState::Connected);
    });
    connect(m_negotiator.get(), &MeshPeerNegotiator::allPeersClosed, this,
            [this] { detached(hangup(), QStringLiteral("[call] hang-up after every connection closed")); });
}

MeshWebrtcCallService::~MeshWebrtcCallService() = default;

bool MeshWebrtcCallService::meshOffersTo(const QString& initiator, const QString& me, const QString& peer)
{
    return MeshPeerNegotiator::offersTo(initiator, me, peer);
}

std::optional<qint64> MeshWebrtcCallService::currentCallId() const
{
    if (!m_context.call)
        return std::nullopt;
    return m_context.call->id;
}

bool MeshWebrtcCallService::muted() const
{
    return m_media->muted();
}

bool MeshWebrtcCallService::speakerOn() const
{
    return m_media->speakerOn();
}

bool MeshWebrtcCallService::cameraOff() const
{
    return m_media->cameraOff();
}

std::shared_ptr<RtcMediaStream> MeshWebrtcCallService::localStream() const
{
    return m_media->stream();
}

std::shared_ptr<RtcMediaStream> MeshWebrtcCallService::remoteStream() const
{
    return m_roster->remoteStream();
}

QHash<QString, std::shared_ptr<RtcMediaStream>> MeshWebrtcCallService::remoteStreams() const
{
    return m_roster->remoteStreams();
}

QStringList MeshWebrtcCallService::remoteStreamOrder() const
{
    return m_roster->remoteStreamOrder();
}

QStringList MeshWebrtcCallService::activePeers() const
{
    return m_roster->activePeers();
}

QSet<QString> MeshWebrtcCallService::departedPeers() const
{
    return m_roster->departed();
}

QCoro::Task<> MeshWebrtcCallService::startOutgoing(Call call, QString me, QStringList participants)
{
    return start(std::move(call), true, std::move(me), std::move(participants));
}

QCoro::Task<> MeshWebrtcCallService::acceptIncoming(Call call, QString me, QStringList participants)
{
    return start(std::move(call), false, std::move(me), std::move(participants));
}

// Does the whole set-up as one coroutine. Each wait can let a hang-up, another start or the
// destruction of the service run, so self is tested first and the generation second before members
// are used again. When the generation has moved on, the code that raised it also does the cleanup,
// so this coroutine just returns.
QCoro::Task<> MeshWebrtcCallService::start(Call call, bool isCaller, QString me, QStringList participants)
{
    QPointer<MeshWebrtcCallService> self(this);
    // Anything left of an earlier call is torn down first. Raising the generation before the wait
    // makes that call's pending continuations see that they are stale.
    if (m_context.call || !m_roster->peers().isEmpty() || m_media->stream()) {
        m_context.call.reset();
        ++m_context.generation;
        co_await teardown();
        if (!self)
            co_return;
    }
    // A teardown started elsewhere (a hang-up) may still be releasing the previous call.
    while (m_context.tearingDown && m_teardownDone) {
        // The local copy keeps the signal alive during the wait, because the teardown drops the
        // member before it fires. The loop tests again afterwards, since another teardown may have
        // begun by then.
        const std::shared_ptr<WakeSignal> done = m_teardownDone;
        co_await qCoro(done.get(), &WakeSignal::fired);
        if (!self)
            co_return;
    }

    // This number identifies the start from here on; it is compared after the waits below.
    const quint64 generation = ++m_context.generation;
    m_context.call = call;
    m_context.isCaller = isCaller;
    m_context.me = me;
    m_context.kind = call.kind;
    m_context.connected = false;
    m_media->resetSwitches();
    m_gate->reset(call.peers + participants);
    setFailure(QString());

    emitState(RtcCallState::Connecting);
    setPhase(RtcPhase::Preparing);

    // A QCoro task runs as soon as it is created, so the ICE fetch proceeds while the capture
    // waits for the devices; its result is collected further down.
    QCoro::Task<QJsonObject> iceFetch = m_ice->fetchOrEmpty();

    const std::shared_ptr<WebRtcStack> stack = m_deps.stack();
    std::shared_ptr<RtcMediaStream> media;
    bool captureFailed = false;
    QString userText;
    try {
        auto capturing = stack->getUserMedia(RtcMediaConstraints{true, call.kind == CallKind::Video});
        media = co_await capturing;
    } catch (...) {
        captureFailed = true;
        appLog().d(QStringLiteral("getUserMedia falhou: %1").arg(ErrorCause::describeException(std::current_exception())),
                   std::current_exception());
        // Rethrowing selects by type: an AppException supplies the text for the user, and any
        // other exception leaves that text empty.
        try {
            throw;
        } catch (const AppException& e) {
            userText = e.message();
        } catch (...) {
        }
    }
    // C++ does not allow co_await inside a catch block, so the flag carries the failure out to
    // where the hang-up can be awaited.
    if (captureFailed) {
        if (!self || !m_context.isCurrent(generation))
            co_return;
        setFailure(userText);
        co_await hangup();
        co_return;
    }
    // The stream has not been adopted yet, so no teardown could have found it. Only locals and
    // static calls are used here, because self may be gone.
    if (!self || !m_context.isCurrent(generation)) {
        // The call went while the capture ran: its media is released at once.
        detached(MeshReleaseStep::holding(media, &RtcMediaStream::dispose),
                 FailureLine::debug(QStringLiteral("[call] release of a late capture falhou")));
        co_return;
    }
    m_media->adopt(media);

    if (m_context.kind == CallKind::Video) {
        co_await m_media->setSpeaker(true);
        if (!self || !m_context.isCurrent(generation))
            co_return;
    }

    const QJsonObject configuration = co_await iceFetch;
    if (!self || !m_context.isCurrent(generation))
        co_return;

    // Drops blank names, the user's own name in any letter case, and exact repeats: with me as
    // "U1", the list "u1", "u2", " ", "u2" leaves only "u2".
    QStringList wanted;
    const QString meLower = me.toLower();
    for (const QString& name : participants) {
        if (name.trimmed().isEmpty() || name.toLower() == meLower || wanted.contains(name))
            continue;
        wanted.append(name);
    }
    for (const QString& name : wanted) {
        const std::shared_ptr<MeshPeer> peer = m_roster->namedOrNew(name);
        // While this start waited, syncParticipants may already have begun a connection for the
        // same user; a peer that has one, or is getting one, is not configured twice.
        if (!peer->pc && !peer->configuring) {
            co_await m_negotiator->configure(peer, configuration);
            if (!self || !m_context.isCurrent(generation))
                co_return;
        }
    }

    // Polling begins after the stream is adopted and the configure calls are done. It starts from
    // cursor 0, so signals sent during the set-up are not skipped.
    m_poller->start();

    // A caller stays in Ringing until the negotiator reports calleeResponded; the accepting side
    // has nobody to wait for and goes straight to Connecting.
    setPhase(isCaller ? RtcPhase::Ringing : RtcPhase::Connecting);
}

void MeshWebrtcCallService::noteInvited(const QString& username)
{
    if (!username.trimmed().isEmpty())
        m_gate->admit(username);
}

QCoro::Task<bool> MeshWebrtcCallService::onSignal(CallSignal signal)
{
    return m_intake->take(std::move(signal));
}

void MeshWebrtcCallService::syncParticipants(qint64 callId, const QJsonArray& participants)
{
    // Reports can arrive after the call has changed, so one for another call id must not admit or
    // remove anybody here.
    if (!m_context.call || m_context.call->id != callId)
        return;
    for (const QJsonValue& item : participants) {
        if (!item.isObject())
            continue;
        const QString username = JsonRead::textOrEmpty(item.toObject().value(QLatin1String("usuario")));
        const QString state = JsonRead::textOrEmpty(item.toObject().value(QLatin1String("estado")));
        if (username.isEmpty() || username.toLower() == m_context.me.toLower())
            continue;
        const QString lower = username.toLower();
        // An accepted user may have left earlier, so the departed mark is taken back. The departed
        // set holds lower-cased names, and must be searched and changed with the lower-cased form.
        if (state == u"aceito") {
            m_gate->admit(username);
            if (m_roster->departed().contains(lower)) {
                QSet<QString> departed = m_roster->departed();
                departed.remove(lower);
                m_roster->setDeparted(std::move(departed));
            }
            // Without a local stream no connection is begun here. No earlier state is remembered,
            // so a later report that still says accepted reaches this line again.
            if (m_media->stream())
                m_negotiator->configureInBackground(m_roster->namedOrNew(username));
        } else if (state == u"recusado" || state == u"encerrado" || state == u"perdido") {
            // The mark is set even for a user who has no peer. States other than those tested here
            // change nothing.
            QSet<QString> departed = m_roster->departed();
            departed.insert(lower);
            m_roster->setDeparted(std::move(departed));
            // This method is not a coroutine and cannot wait, so the removal runs detached.
            if (m_roster->named(username))
                detached(removePeer(username), QStringLiteral("[call] remove peer"));
        }
    }
}

QCoro::Task<> MeshWebrtcCallService::removePeer(QString username)
{
    const std::shared_ptr<MeshPeer> peer = m_roster->named(username);
    if (!peer)
        co_return;
    // The peer leaves the roster and gives up its connection and stream before the first wait. A
    // second removal or a teardown that runs meanwhile therefore finds nothing to release again.
    m_roster->remove(peer);
    const std::shared_ptr<RtcPeerConnection> pc = std::exchange(peer->pc, nullptr);
    const std::shared_ptr<RtcMediaStream> remote = std::exchange(peer->remoteStream, nullptr);
    QPointer<MeshWebrtcCallService> self(this);
    if (pc) {
        m_negotiator->detach(pc);
        co_await MeshReleaseStep::run(m_deps.clock, MeshReleaseStep::holding(pc, &RtcPeerConnection::close));
        if (!self)
            co_return;
    }
    if (remote)
        co_await MeshReleaseStep::run(m_deps.clock, MeshReleaseStep::holding(remote, &RtcMediaStream::dispose));
}

QCoro::Task<> MeshWebrtcCallService::hangup()
{
    // A call, a peer or a stream alone is enough to need a teardown; with none of them, no Ended
    // state is emitted.
    if (!m_context.call && m_roster->peers().isEmpty() && !m_media->stream())
        co_return;
    QPointer<MeshWebrtcCallService> self(this);
    // Clearing the call and raising the generation come before the wait, so a start or poll that
    // resumes during the teardown stops at its next check.
    m_context.call.reset();
    ++m_context.generation;
    co_await teardown();
    if (self)
        emitState(RtcCallState::Ended);
}

QCoro::Task<> MeshWebrtcCallService::teardown()
{
    // A second caller returns at once and does not wait for the running teardown. Code that needs
    // its end has to wait on m_teardownDone, as start does.
    if (m_context.tearingDown)
        co_return;
    QPointer<MeshWebrtcCallService> self(this);
    m_context.tearingDown = true;
    const std::shared_ptr<WakeSignal> done = std::make_shared<WakeSignal>();
    m_teardownDone = done;
    std::exception_ptr failure;
    try {
        co_await teardownInternal();
    } catch (...) {
        // The exception is kept until the flag is cleared and the waiters are woken; if it escaped
        // here, a waiting start would never go on.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The flag and the member are cleared before the signal fires, so a start that resumes from it
    // finds its loop condition false. The local pointer keeps the signal alive for the call to
    // fire.
    m_context.tearingDown = false;
    m_teardownDone.reset();
    done->fire();
    emit teardownFinished();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> MeshWebrtcCallService::teardownInternal()
{
    QPointer<MeshWebrtcCallService> self(this);
    // The poller stops first, so no new poll begins while the peers are being taken apart.
    m_poller->stop();
    m_intake->reset();
    m_context.connected = false;
    m_media->clearCameraOff();

    // What this teardown releases is taken away first, so a call started meanwhile keeps
    // its own peers and media.
    const QList<std::shared_ptr<MeshPeer>> peers = m_roster->takeAll();
    const std::shared_ptr<RtcMediaStream> media = m_media->take();

    m_roster->clearRemoteStreams();
    m_roster->publishPeers();
    m_roster->setDeparted({});

    // The releases run one after another, so their limits add up: two peers with a connection and
    // a stream each, plus a local stream with two tracks, make 4 + 2 + 1 = 7 steps, or up to 21 s
    // at 3 s a step.
    for (const auto& peer : peers) {
        const std::shared_ptr<RtcPeerConnection> pc = std::exchange(peer->pc, nullptr);
        const std::shared_ptr<RtcMediaStream> remote = std::exchange(peer->remoteStream, nullptr);
        if (pc) {
            m_negotiator->detach(pc);
            co_await MeshReleaseStep::run(m_deps.clock, MeshReleaseStep::holding(pc, &RtcPeerConnection::close));
            if (!self)
                co_return;
        }
        if (remote) {
            co_await MeshReleaseStep::run(m_deps.clock, MeshReleaseStep::holding(remote, &RtcMediaStream::dispose));
            if (!self)
                co_return;
        }
    }
    if (media) {
        // The tracks are stopped while the stream still exists; disposing of it comes last.
        for (const auto& track : media->tracks()) {
            co_await MeshReleaseStep::run(m_deps.clock, MeshReleaseStep::holding(track, &RtcMediaTrack::stop));
            if (!self)
                co_return;
        }
        co_await MeshReleaseStep::run(m_deps.clock, MeshReleaseStep::holding(media, &RtcMediaStream::dispose));
    }
}

QCoro::Task<> MeshWebrtcCallService::toggleMute()
{
    return m_media->toggleMute();
}

QCoro::Task<> MeshWebrtcCallService::toggleVideo()
{
    return m_media->toggleVideo();
}

QCoro::Task<> MeshWebrtcCallService::switchCamera()
{
    return m_media->switchCamera();
}

QCoro::Task<> MeshWebrtcCallService::setSpeaker(bool on)
{
    return m_media->setSpeaker(on);
}

// Setting the current phase again emits nothing, so the first start, which finds Preparing already
// set, causes no phaseChanged until a later phase. A hang-up leaves the phase as it was.
void MeshWebrtcCallService::setPhase(RtcPhase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

// The start clears the text and the hang-up does not, so the reason for a failed capture stays
// readable after the call has ended.
void MeshWebrtcCallService::setFailure(const QString& failure)
{
    if (failure == m_failure)
        return;
    m_failure = failure;
    emit failureChanged();
}
