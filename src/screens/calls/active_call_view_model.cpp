#include "screens/calls/active_call_view_model.h"

#include "core/async/detached.h"
#include "core/async/within_deadline.h"
#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "core/time/clock_provider.h"
#include "core/user/avatar_address.h"
#include "data/http/server_base_url.h"
#include "features/auth/data/auth_providers.h"
#include "features/calls/data/call_events_hub.h"
#include "features/calls/data/call_screen_providers.h"
#include "features/calls/data/calls_providers.h"
#include "features/calls/data/webrtc_call_service_provider.h"
#include "screens/calls/call_screen_rules.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/contacts/data/contact_names.h"
#include "features/contacts/data/contacts_providers.h"
#include "platform/channels/native_channel_provider.h"

#include <QCoro/QCoroSignal>
#include <QJSValue>
#include <QVideoFrame>
#include <QVideoSink>

using namespace CallScreenRules;

ActiveCallViewModel::ActiveCallViewModel(QObject* parent)
    : QObject(parent)
{
    // The duration ticks every second and the self view moves with every drag step: those
    // announce only what they change, so the lists and texts are not rebuilt each time.
    connect(this, &ActiveCallViewModel::changed, this, &ActiveCallViewModel::statusChanged);
    connect(this, &ActiveCallViewModel::changed, this, &ActiveCallViewModel::previewChanged);
}

ActiveCallViewModel::~ActiveCallViewModel()
{
    // Disposal: the tone and the wake lock go, the views let go of the streams, and a screen
    // that leaves without the end button and without an end from the engine hangs up.
    for (const Feed& feed : std::as_const(m_feeds))
        if (feed.stream && feed.sink)
            feed.stream->detachVideoSink(feed.sink);
    m_feeds.clear();
    if (m_ringback)
        detached(m_ringback->stop(), QStringLiteral("[call-ui] ringback stop"));
    if (m_awake)
        detached(m_awake->stop(), QStringLiteral("[call-ui] wake lock stop"));
    m_durationTimer.reset();
    m_hudTimer.reset();
    if (m_engine) {
        disconnect(m_engine.get(), nullptr, this, nullptr);
        if (m_handleRemoteEnd)
            detached(m_engine->hangup(), QStringLiteral("[call-ui] hang-up on leaving"));
    }
}

QVariant ActiveCallViewModel::callVariant() const
{
    return m_call ? QVariant::fromValue(*m_call) : QVariant();
}

void ActiveCallViewModel::setCall(const QVariant& call)
{
    const QVariant value = call.typeId() == qMetaTypeId<QJSValue>() ? call.value<QJSValue>().toVariant() : call;
    if (m_container || value.metaType() != QMetaType::fromType<Call>())
        return;
    m_call = value.value<Call>();
    emit changed();
}

void ActiveCallViewModel::componentComplete()
{
    m_container = QmlServices::container(this);
    if (!m_container || !m_call) {
        appLog().w(QStringLiteral("[call-ui] tela de chamada sem chamada ou sem serviços"));
        return;
    }
    try {
        m_clock = m_container->read(clockProvider);
        m_engine = m_container->read(meshCallEngineProvider);
        m_ringback = m_container->read(callRingbackProvider);
        m_awake = m_container->read(callScreenAwakeProvider);
        m_calls = m_container->read(callsRepositoryProvider);
        m_me = *m_container->read(currentUsernameProvider);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call-ui] serviços da chamada indisponíveis"), error);
        m_engine.reset();
        return;
    }
    m_names = new ContactNames(*m_container, this);
    connect(m_names, &ContactNames::changed, this, &ActiveCallViewModel::changed);
    m_isRecording = m_calls->isRecording(m_call->id);

    // Start-up, in order.
    m_muted = m_engine->muted();
    m_speakerOn = isVideo() ? true : m_engine->speakerOn();
    detached(m_awake->start(wantsProximity()), QStringLiteral("[call-ui] wake lock start"));
    startEngine();
    connect(m_engine.get(), &MeshWebrtcCallService::remoteStreamsChanged, this, &ActiveCallViewModel::onRemoteStreamsChanged);
    connect(m_engine.get(), &MeshWebrtcCallService::activePeersChanged, this, &ActiveCallViewModel::onActivePeersChanged);
    m_activePeers = m_engine->activePeers();
    connect(m_engine.get(), &MeshWebrtcCallService::departedPeersChanged, this, [this] {
        m_departed = m_engine->departedPeers();
        emit changed();
    });
    m_departed = m_engine->departedPeers();
    m_phase = m_engine->phase();
    syncRingback();
    connect(m_engine.get(), &MeshWebrtcCallService::phaseChanged, this, [this] {
        m_phase = m_engine->phase();
        syncRingback();
        emit changed();
    });
    connect(m_engine.get(), &MeshWebrtcCallService::localStreamChanged, this, [this] {
        refeed();
        emit changed();
    });
    connect(m_engine.get(), &MeshWebrtcCallService::remoteStreamChanged, this, [this] {
        refeed();
        if (m_swapped && !m_engine->remoteStream())
            m_swapped = false;
        emit changed();
    });
    m_remoteOrder = m_engine->remoteStreamOrder();
    try {
        CallEventsHub* hub = m_container->read(callEventsHubProvider).get();
        connect(hub, &CallEventsHub::callDeclined, this, &ActiveCallViewModel::onDeclined);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call-ui] recusas indisponíveis"), error);
    }
    emit changed();
}

void ActiveCallViewModel::startEngine()
{
    const Call& call = *m_call;
    m_peer = mainPeer(call, m_me);
    connect(m_engine.get(), &MeshWebrtcCallService::callState, this, &ActiveCallViewModel::onEngineState);
    m_isCaller = call.initiatedBy && *call.initiatedBy == m_me;
    const QStringList participants = startParticipants(call, m_me, m_peer);
    if (m_isCaller)
        detached(m_engine->startOutgoing(call, m_me, participants), QStringLiteral("[call-ui] start outgoing"));
    else
        detached(m_engine->acceptIncoming(call, m_me, participants), QStringLiteral("[call-ui] accept incoming"));
}

void ActiveCallViewModel::onEngineState(RtcCallState state)
{
    switch (state) {
    case RtcCallState::Connected:
        if (isVideo() && m_engine->speakerOn())
            detached(m_engine->setSpeaker(true), QStringLiteral("[call-ui] speaker on again"));
        if (!m_connectedAtMs)
            m_connectedAtMs = m_clock->elapsedMs();
        if (!m_durationTimer) {
            m_durationTimer = m_clock->createTimer();
            connect(m_durationTimer.get(), &ClockTimer::timeout, this, [this] {
                if (m_connectedAtMs) {
                    m_elapsedSeconds = (m_clock->elapsedMs() - *m_connectedAtMs) / 1000;
                    emit statusChanged();
                }
            });
            m_durationTimer->start(std::chrono::milliseconds(kTickMs));
        }
        m_state = RtcCallState::Connected;
        m_muted = m_engine->muted();
        m_speakerOn = m_engine->speakerOn();
        m_cameraOff = m_engine->cameraOff();
        if (m_cameraOff)
            m_swapped = false;
        emit changed();
        setProximity();
        bumpHud();
        break;
    case RtcCallState::Ended:
        m_durationTimer.reset();
        m_state = RtcCallState::Ended;
        emit changed();
        break;
    case RtcCallState::Connecting:
        m_state = RtcCallState::Connecting;
        emit changed();
        break;
    }
    syncRingback();
    if (state == RtcCallState::Ended && m_handleRemoteEnd) {
        m_handleRemoteEnd = false;
        detached(runRemoteEnded(), QStringLiteral("[call-ui] close after the end"));
    }
}

void ActiveCallViewModel::onActivePeersChanged()
{
    m_activePeers = m_engine->activePeers();
    QSet<QString> active;
    for (const QString& p : std::as_const(m_activePeers))
        active.insert(p.toLower());
    m_invited.removeIf([&active](const QString& name) { return active.contains(name.toLower()); });
    emit changed();
}

void ActiveCallViewModel::onRemoteStreamsChanged()
{
    m_remoteOrder = m_engine->remoteStreamOrder();
    refeed();
    emit changed();
}

void ActiveCallViewModel::onDeclined(qint64 callId, const QString& username)
{
    if (!m_call || callId != m_call->id)
        return;
    m_invited.removeIf([&username](const QString& name) { return name.compare(username, Qt::CaseInsensitive) == 0; });
    if (username == m_peer)
        m_declined = true;
    emit changed();
}

void ActiveCallViewModel::syncRingback()
{
    if (m_ringback)
        detached(m_ringback->sincronizar(m_isCaller, m_phase, m_state), QStringLiteral("[call-ui] ringback sync"));
}

void ActiveCallViewModel::setProximity()
{
    if (m_awake)
        detached(m_awake->setProximity(wantsProximity()), QStringLiteral("[call-ui] proximity"));
}

// --- What the screen shows ----------------------------------------------------------------

bool ActiveCallViewModel::isVideo() const
{
    return m_call && m_call->kind == CallKind::Video;
}

bool ActiveCallViewModel::isGroup() const
{
    return m_remoteOrder.size() > 1;
}

QString ActiveCallViewModel::displayPeer() const
{
    return m_remoteOrder.size() == 1 ? m_remoteOrder.first() : m_peer;
}

QString ActiveCallViewModel::title() const
{
    const QString peer = displayPeer();
    if (!peer.isEmpty() && m_names)
        if (const auto name = m_names->nameOf(peer))
            return sanitizeForText(*name);
    if (m_call && !peer.isEmpty() && m_call->initiatedBy && peer == *m_call->initiatedBy) {
        const QString name = m_call->initiatedByName.value_or(QString()).trimmed();
        if (!name.isEmpty())
            return sanitizeForText(name);
    }
    return sanitizeForText(peer.isEmpty() ? QStringLiteral("Em chamada") : peer);
}

QString ActiveCallViewModel::peerAvatarUrl() const
{
    const QString peer = displayPeer();
    if (peer.isEmpty())
        return {};
    return avatarAddress(serverBaseUrl().toString(), peer).value_or(QString());
}

QString ActiveCallViewModel::statusLabel() const
{
    return sanitizeForText(callStatusLabel(m_declined, m_elapsedSeconds, m_isCaller, m_phase, m_state));
}

QString ActiveCallViewModel::stateName() const
{
    switch (m_state) {
    case RtcCallState::Connected: return QStringLiteral("connected");
    case RtcCallState::Ended: return QStringLiteral("ended");
    case RtcCallState::Connecting: break;
    }
    return QStringLiteral("connecting");
}

QStringList ActiveCallViewModel::rosterNames() const
{
    if (!m_call)
        return {};
    return CallScreenRules::roster(*m_call, m_me, m_activePeers, m_invited, m_departed);
}

QVariantList ActiveCallViewModel::roster() const
{
    QVariantList list;
    for (const QString& name : rosterNames())
        list << QVariantMap{{QStringLiteral("username"), name},
                            {QStringLiteral("name"), sanitizeForText(m_names ? m_names->nameOrUsername(name) : name)}};
    return list;
}

bool ActiveCallViewModel::showsRoster() const
{
    return isGroup() || rosterNames().size() > 1;
}

bool ActiveCallViewModel::canAddParticipant() const
{
    return CallScreenRules::canAddParticipant(rosterNames().size());
}

QVariantList ActiveCallViewModel::inviteCandidates() const
{
    QVariantList list;
    if (!m_container)
        return list;
    QList<Contact> contacts;
    try {
        const std::shared_ptr<ContactListStream> stream = m_container->read(acceptedContactsProvider);
        if (stream->hasValue())
            contacts = stream->contacts();
    } catch (const std::exception&) {
        // No contacts to offer.
    }
    QStringList names;
    for (const Contact& contact : std::as_const(contacts))
        names << contact.contactName;
    const QStringList candidates = CallScreenRules::inviteCandidates(names, m_me, rosterNames(), m_remoteOrder);
    for (const Contact& contact : std::as_const(contacts))
        if (candidates.contains(contact.contactName))
            list << QVariantMap{{QStringLiteral("username"), contact.contactName},
                                {QStringLiteral("name"), sanitizeForText(contact.effectiveName())}};
    return list;
}

bool ActiveCallViewModel::mainShowsVideo() const
{
    if (!m_engine)
        return false;
    if (m_swapped)
        return m_engine->localStream() && !m_cameraOff;
    return m_engine->remoteStream() != nullptr;
}

bool ActiveCallViewModel::selfViewShown() const
{
    if (!m_engine)
        return false;
    return m_engine->localStream() && !m_cameraOff && (!m_swapped || m_engine->remoteStream());
}

QVariantList ActiveCallViewModel::groupTiles() const
{
    QVariantList tiles;
    if (!m_engine)
        return tiles;
    for (const QString& name : m_remoteOrder)
        tiles << QVariantMap{{QStringLiteral("key"), QStringLiteral("peer:") + name},
                             {QStringLiteral("username"), name},
                             {QStringLiteral("name"), sanitizeForText(m_names ? m_names->nameOrUsername(name) : name)},
                             {QStringLiteral("hasVideo"), m_engine->remoteStreams().value(name) != nullptr},
                             {QStringLiteral("mirrored"), false}};
    if (m_engine->localStream() && !m_cameraOff)
        tiles << QVariantMap{{QStringLiteral("key"), QStringLiteral("local")},
                             {QStringLiteral("username"), m_me},
                             {QStringLiteral("name"), QStringLiteral("Você")},
                             {QStringLiteral("hasVideo"), true},
                             {QStringLiteral("mirrored"), true}};
    return tiles;
}

// --- Video feeds --------------------------------------------------------------------------

std::shared_ptr<RtcMediaStream> ActiveCallViewModel::streamOf(const QString& source) const
{
    if (!m_engine)
        return nullptr;
    if (source == u"local")
        return m_engine->localStream();
    if (source == u"remote")
        return m_engine->remoteStream();
    if (source.startsWith(QLatin1String("peer:")))
        return m_engine->remoteStreams().value(source.mid(5));
    return nullptr;
}

void ActiveCallViewModel::attachVideo(const QString& source, QVideoSink* sink)
{
    if (!sink)
        return;
    for (const Feed& feed : std::as_const(m_feeds))
        if (feed.sink == sink && feed.source == source)
            return;
    Feed feed{source, sink, streamOf(source)};
    if (feed.stream)
        feed.stream->attachVideoSink(sink);
    m_feeds.append(feed);
}

void ActiveCallViewModel::detachVideo(const QString& source, QVideoSink* sink)
{
    for (qsizetype i = m_feeds.size() - 1; i >= 0; --i) {
        const Feed& feed = m_feeds.at(i);
        if (feed.sink != sink || feed.source != source)
            continue;
        if (feed.stream && sink)
            feed.stream->detachVideoSink(sink);
        m_feeds.removeAt(i);
    }
}

void ActiveCallViewModel::refeed()
{
    m_feeds.removeIf([](const Feed& feed) { return !feed.sink; });
    for (Feed& feed : m_feeds) {
        std::shared_ptr<RtcMediaStream> current = streamOf(feed.source);
        if (current == feed.stream)
            continue;
        if (feed.stream)
            feed.stream->detachVideoSink(feed.sink);
        feed.stream = std::move(current);
        if (feed.stream)
            feed.stream->attachVideoSink(feed.sink);
        else
            feed.sink->setVideoFrame({});
    }
}

// --- Controls -----------------------------------------------------------------------------

void ActiveCallViewModel::toggleMute()
{
    if (m_engine)
        detached(runToggleMute(), QStringLiteral("[call-ui] mute"));
}

QCoro::Task<> ActiveCallViewModel::runToggleMute()
{
    QPointer<ActiveCallViewModel> self(this);
    const std::shared_ptr<MeshWebrtcCallService> engine = m_engine;
    try {
        auto toggling = engine->toggleMute();
        co_await toggling;
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call-ui] mudo falhou"), error);
    }
    if (!self)
        co_return;
    m_muted = engine->muted();
    emit changed();
}

void ActiveCallViewModel::toggleSpeaker()
{
    if (m_engine)
        detached(runToggleSpeaker(), QStringLiteral("[call-ui] speaker"));
}

QCoro::Task<> ActiveCallViewModel::runToggleSpeaker()
{
    QPointer<ActiveCallViewModel> self(this);
    const std::shared_ptr<MeshWebrtcCallService> engine = m_engine;
    try {
        auto switching = engine->setSpeaker(!engine->speakerOn());
        co_await switching;
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call-ui] viva-voz falhou"), error);
    }
    if (!self)
        co_return;
    m_speakerOn = engine->speakerOn();
    emit changed();
    setProximity();
}

void ActiveCallViewModel::toggleVideo()
{
    if (m_engine)
        detached(runToggleVideo(), QStringLiteral("[call-ui] camera"));
}

QCoro::Task<> ActiveCallViewModel::runToggleVideo()
{
    QPointer<ActiveCallViewModel> self(this);
    const std::shared_ptr<MeshWebrtcCallService> engine = m_engine;
    try {
        auto toggling = engine->toggleVideo();
        co_await toggling;
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call-ui] câmera falhou"), error);
    }
    if (!self)
        co_return;
    m_cameraOff = engine->cameraOff();
    if (m_cameraOff)
        m_swapped = false;
    emit changed();
}

void ActiveCallViewModel::switchCamera()
{
    if (m_engine)
        detached(m_engine->switchCamera(), QStringLiteral("[call-ui] switch camera"));
}

void ActiveCallViewModel::end()
{
    if (m_ending || !m_engine)
        return;
    m_ending = true;
    m_handleRemoteEnd = false;
    detached(runEnd(), QStringLiteral("[call-ui] end"));
}

QCoro::Task<> ActiveCallViewModel::runEnd()
{
    QPointer<ActiveCallViewModel> self(this);
    const std::shared_ptr<MeshWebrtcCallService> engine = m_engine;
    const std::shared_ptr<CallsRepository> calls = m_calls;
    const qint64 callId = m_call->id;
    try {
        auto hangingUp = engine->hangup();
        co_await hangingUp;
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call-ui] desligar falhou"), error);
        if (self)
            closeSheetAndLeave();
        co_return;
    }
    detached(calls->leave(callId), QStringLiteral("[call-ui] leave"));
    if (!self)
        co_return;
    auto stopping = stopNative(true);
    co_await stopping;
    if (self)
        closeSheetAndLeave();
}

QCoro::Task<> ActiveCallViewModel::runRemoteEnded()
{
    QPointer<ActiveCallViewModel> self(this);
    const std::shared_ptr<Clock> clock = m_clock;
    auto stopping = stopNative(false);
    co_await stopping;
    if (!self)
        co_return;
    std::unique_ptr<ClockTimer> pause = clock->createTimer();
    pause->setSingleShot(true);
    pause->start(std::chrono::milliseconds(kRemoteEndCloseMs));
    co_await qCoro(pause.get(), &ClockTimer::timeout);
    if (self)
        closeSheetAndLeave();
}

QCoro::Task<> ActiveCallViewModel::stopNative(bool bounded)
{
    if (!m_container || !m_call)
        co_return;
    const QVariantMap arguments{{QStringLiteral("call_id"), QString::number(m_call->id)}};
    const std::shared_ptr<Clock> clock = m_clock;
    try {
        const std::shared_ptr<NativeChannel> channel = m_container->read(nativeChannelProvider(QStringLiteral("kova/call")));
        if (bounded) {
            auto stopping = withinDeadline(channel->invokeMethod(QStringLiteral("stop"), arguments), clock,
                                           std::chrono::milliseconds(kNativeStopLimitMs));
            co_await stopping;
        } else {
            auto stopping = channel->invokeMethod(QStringLiteral("stop"), arguments);
            co_await stopping;
        }
    } catch (const std::exception&) {
        // Nothing rings natively on the desktop.
    }
}

void ActiveCallViewModel::closeSheetAndLeave()
{
    if (m_sheetOpen)
        emit closeSheetRequested();
    emit leaveRequested();
}

void ActiveCallViewModel::toggleRecording()
{
    if (!m_call || !m_calls)
        return;
    const bool recording = !m_isRecording;
    m_isRecording = recording;
    emit changed();
    detached(m_calls->setRecording(m_call->id, recording), QStringLiteral("[call-ui] recording flag"));
    const QString text = sanitizeForText(recordingNotice(recording));
    const QStringList targets = recordingTargets(*m_call, m_me);
    if (targets.isEmpty() || !m_container)
        return;
    std::shared_ptr<MessagesRepository> messages;
    try {
        messages = m_container->read(messagesRepositoryProvider);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call-ui] avisos de gravação sem mensagens"), error);
        return;
    }
    for (const QString& target : targets)
        detached([messages, target, text]() -> QCoro::Task<> {
            auto sending = messages->sendTextToPeer(target, text);
            co_await sending;
        }, QStringLiteral("[call-ui] recording notice"));
}

void ActiveCallViewModel::addParticipant()
{
    bumpHud();
    if (!m_call || m_sheetOpen)
        return;
    m_sheetOpen = true;
    emit changed();
    emit inviteSheetRequested();
}

void ActiveCallViewModel::inviteChosen(const QString& username)
{
    if (!m_sheetOpen)
        return;
    m_sheetOpen = false;
    emit changed();
    if (username.isEmpty() || !m_calls)
        return;
    detached(runInvite(username), QStringLiteral("[call-ui] invite"));
}

QCoro::Task<> ActiveCallViewModel::runInvite(QString username)
{
    QPointer<ActiveCallViewModel> self(this);
    const std::shared_ptr<CallsRepository> calls = m_calls;
    const std::shared_ptr<MeshWebrtcCallService> engine = m_engine;
    auto inviting = calls->invite(m_call->id, username);
    const Result<Call> invited = co_await inviting;
    if (!self)
        co_return;
    if (!invited.isOk()) {
        emit snack(sanitizeForText(invited.error()), kInviteNoticeMs);
        co_return;
    }
    // The engine connects to an invitee who answers.
    if (engine)
        engine->noteInvited(username);
    if (!m_invited.contains(username))
        m_invited << username;
    emit changed();
    emit snack(QStringLiteral("Convite enviado."), kInviteNoticeMs);
}

// --- Overlay and self view ----------------------------------------------------------------

void ActiveCallViewModel::bumpHud()
{
    m_hudTimer.reset();
    if (!isVideo() || m_state != RtcCallState::Connected || !m_clock)
        return;
    m_hudTimer = m_clock->createTimer();
    m_hudTimer->setSingleShot(true);
    connect(m_hudTimer.get(), &ClockTimer::timeout, this, [this] {
        m_hudVisible = false;
        emit changed();
    });
    m_hudTimer->start(std::chrono::milliseconds(kHudHideMs));
}

void ActiveCallViewModel::toggleHud()
{
    if (!isVideo() || m_state != RtcCallState::Connected)
        return;
    m_hudVisible = !m_hudVisible;
    emit changed();
    if (m_hudVisible)
        bumpHud();
    else
        m_hudTimer.reset();
}

SelfViewGeometry ActiveCallViewModel::geometry() const
{
    return SelfViewGeometry{m_window, m_topInset, m_bottomInset, m_previewLarge};
}

QPointF ActiveCallViewModel::previewPosition() const
{
    const SelfViewGeometry g = geometry();
    const QPointF p = m_previewOffset.value_or(g.defaultPosition());
    return m_dragging ? p : g.clamp(p);
}

void ActiveCallViewModel::setWindowGeometry(double width, double height, double topInset, double bottomInset)
{
    m_window = QSizeF(width, height);
    m_topInset = topInset;
    m_bottomInset = bottomInset;
    emit previewChanged();
}

void ActiveCallViewModel::previewTap()
{
    bumpHud();
    if (m_swapped || (m_engine && m_engine->remoteStream())) {
        m_swapped = !m_swapped;
        emit changed();
    }
}

void ActiveCallViewModel::previewDoubleTap()
{
    bumpHud();
    m_previewLarge = !m_previewLarge;
    if (m_previewOffset)
        m_previewOffset = geometry().snap(*m_previewOffset);
    emit previewChanged();
}

void ActiveCallViewModel::previewPanStart()
{
    bumpHud();
    const SelfViewGeometry g = geometry();
    m_previewOffset = g.clamp(m_previewOffset.value_or(g.defaultPosition()));
    m_dragging = true;
    emit previewChanged();
}

void ActiveCallViewModel::previewPanUpdate(double dx, double dy)
{
    m_previewOffset = m_previewOffset.value_or(geometry().defaultPosition()) + QPointF(dx, dy);
    emit previewChanged();
}

void ActiveCallViewModel::previewPanEnd()
{
    m_dragging = false;
    m_previewOffset = geometry().snap(m_previewOffset.value_or(geometry().defaultPosition()));
    emit previewChanged();
}
