/*
 * Joins the parts of the call screen behind one QML object: progress, media controls,
 * participants, invites, recording, overlay, video feeds and closing, all built around one shared
 * engine. setCall stores the call, then componentComplete assembles the parts and starts them in a
 * fixed order. Their signals are funnelled into changed(), or into the narrower statusChanged()
 * and previewChanged(), and the getters ask the parts afresh each time. Until assembly the getters
 * answer with defaults, so the page can bind early. An end from the button or the engine goes
 * through the closing part, whose request to leave is passed on to the page.
 */
#include "screens/calls/active_call_view_model.h"

#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "core/time/clock_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/calls/data/call_screen_providers.h"
#include "features/calls/data/calls_providers.h"
#include "features/calls/data/webrtc_call_service_provider.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/contacts/data/contact_names.h"
#include "features/contacts/data/contacts_providers.h"
#include "platform/channels/native_channel_provider.h"
#include "screens/calls/call_closing.h"
#include "screens/calls/call_hud.h"
#include "screens/calls/call_invite_flow.h"
#include "screens/calls/call_media_controls.h"
#include "screens/calls/call_participants.h"
#include "screens/calls/call_progress.h"
#include "screens/calls/call_recording_control.h"
#include "screens/calls/call_screen_rules.h"
#include "screens/calls/call_video_feeds.h"
#include "services/session/session_providers.h"
#include "services/ws/ws_event_router.h"
#include "services/ws/ws_event_router_provider.h"

#include <QJSValue>

// The feeds are made here and not in assemble(), because attachVideo and detachVideo use them
// without a check. Until there is an engine, streamOf gives them null.
ActiveCallViewModel::ActiveCallViewModel(QObject* parent)
    : QObject(parent)
    , m_feeds(std::make_unique<CallVideoFeeds>([this](const QString& source) { return streamOf(source); }))
{
    // The duration ticks every second and the self view moves with every drag step: those
    // announce only what they change, so the lists and texts are not rebuilt each time.
    connect(this, &ActiveCallViewModel::changed, this, &ActiveCallViewModel::statusChanged);
    // The link goes one way: changed() brings both narrower signals with it, while a tick or a
    // drag step does not raise changed().
    connect(this, &ActiveCallViewModel::changed, this, &ActiveCallViewModel::previewChanged);
}

ActiveCallViewModel::~ActiveCallViewModel()
{
    // Disposal: the views let go of the streams, the tone and the wake lock go, and a screen
    // that leaves without the end button and without an end from the engine hangs up. The
    // parts that follow the engine go first, so the hang-up reaches none of them.
    m_feeds->release();
    m_hud.reset();
    m_progress.reset();
    m_controls.reset();
    m_invite.reset();
    m_participants.reset();
    // The engine is shared and may outlive this object. Its handlers use m_feeds and m_selfView,
    // so they are cut off before the closing part, which may still act on the engine, is released.
    if (m_engine)
        disconnect(m_engine.get(), nullptr, this, nullptr);
    if (m_closing)
        m_closing->release();
}

QVariant ActiveCallViewModel::callVariant() const
{
    return m_call ? QVariant::fromValue(*m_call) : QVariant();
}

void ActiveCallViewModel::setCall(const QVariant& call)
{
    // A value coming from QML may be wrapped in a QJSValue, which would fail the type check below
    // unless unwrapped first.
    const QVariant value = call.typeId() == qMetaTypeId<QJSValue>() ? call.value<QJSValue>().toVariant() : call;
    // The call is fixed once the container is set, since the parts are built from it in
    // componentComplete. A value that is not a Call is ignored and the earlier one stays.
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
    // On failure nothing is started or connected, and the getters keep answering with their
    // defaults.
    if (!assemble(*m_container))
        return;

    // Start-up, in order: the wake lock, the engine, then what the screen follows of it.
    m_controls->start();
    m_progress->start();
    m_participants->follow();
    followEngine();
    try {
        // Without the router only the notices of declined invitations are lost; the call itself
        // goes on.
        const std::shared_ptr<WsEventRouter> router = m_container->read(wsEventRouterProvider);
        connect(router.get(), &WsEventRouter::callDeclined, this, &ActiveCallViewModel::onDeclined);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call-ui] recusas indisponíveis"), error);
    }
    // Tells the page to read again, now that the getters answer from the parts and not from
    // defaults.
    emit changed();
}

// Reads the required services first, in one block, so a provider that throws leaves no part half
// built. The parts are then made in order of dependence and wired to this object's signals;
// starting them is left to componentComplete.
bool ActiveCallViewModel::assemble(ProviderContainer& container)
{
    CallProgress::Parts progress;
    CallClosing::Parts closing;
    std::shared_ptr<CallScreenAwakeService> awake;
    std::shared_ptr<CallsRepository> calls;
    QString me;
    try {
        progress.clock = container.read(clockProvider);
        m_engine = container.read(meshCallEngineProvider);
        progress.ringback = container.read(callRingbackProvider);
        awake = container.read(callScreenAwakeProvider);
        calls = container.read(callsRepositoryProvider);
        me = *container.read(currentUsernameProvider);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call-ui] serviços da chamada indisponíveis"), error);
        // The engine may have been read before a later provider threw. Dropping it keeps the
        // getters that test only m_engine on their defaults.
        m_engine.reset();
        return false;
    }
    auto* names = contactNamesFor(container, this);
    connect(names, &ContactNames::changed, this, &ActiveCallViewModel::changed);

    const Call& call = *m_call;
    // The same peer is given to the progress and the participants, so both speak of the same
    // person.
    const QString peer = CallScreenRules::mainPeer(call, me);
    ProviderContainer* owner = &container;

    progress.engine = m_engine;
    m_progress = std::make_unique<CallProgress>(progress, call, me, peer);
    connect(m_progress.get(), &CallProgress::stateChanged, this, &ActiveCallViewModel::onEngineState);
    connect(m_progress.get(), &CallProgress::changed, this, &ActiveCallViewModel::changed);
    // Goes to statusChanged only, so the one-second tick does not make the page rebuild its lists.
    connect(m_progress.get(), &CallProgress::ticked, this, &ActiveCallViewModel::statusChanged);

    closing.engine = m_engine;
    closing.calls = calls;
    closing.clock = progress.clock;
    // Given as a function, so the block of required services above does not depend on this
    // channel. The captured container must outlive the part that may call it.
    closing.nativeCall = [owner] { return owner->read(nativeChannelProvider(QStringLiteral("kova/call"))); };
    m_closing = std::make_unique<CallClosing>(std::move(closing), call.id);
    connect(m_closing.get(), &CallClosing::leaveRequested, this, &ActiveCallViewModel::leave);

    m_controls = std::make_unique<CallMediaControls>(m_engine, awake, isVideo());
    connect(m_controls.get(), &CallMediaControls::changed, this, [this] {
        // A camera turned off leaves no own picture to show in the main view.
        if (m_controls->cameraOff())
            m_selfView.unswap();
        emit changed();
    });

    m_participants = std::make_unique<CallParticipants>(m_engine, names, call, me, peer);
    connect(m_participants.get(), &CallParticipants::changed, this, &ActiveCallViewModel::changed);

    // Holds a plain pointer to the participants, so it is built after them and has to be reset
    // before them, as the destructor does.
    m_invite = std::make_unique<CallInviteFlow>(calls, m_engine, m_participants.get(), call.id);
    connect(m_invite.get(), &CallInviteFlow::changed, this, &ActiveCallViewModel::changed);
    connect(m_invite.get(), &CallInviteFlow::sheetRequested, this, &ActiveCallViewModel::inviteSheetRequested);
    connect(m_invite.get(), &CallInviteFlow::snack, this, &ActiveCallViewModel::snack);

    m_recording = std::make_unique<CallRecordingControl>(
        calls, [owner] { return owner->read(messagesRepositoryProvider); }, call, me);
    connect(m_recording.get(), &CallRecordingControl::changed, this, &ActiveCallViewModel::changed);

    // The condition reaches through m_progress, which therefore has to outlive the overlay; the
    // destructor resets the overlay first. It holds only for a video call that is connected, not
    // for a voice call.
    m_hud = std::make_unique<CallHud>(progress.clock, [this] { return isVideo() && m_progress->connected(); });
    connect(m_hud.get(), &CallHud::visibleChanged, this, &ActiveCallViewModel::changed);
    return true;
}

void ActiveCallViewModel::followEngine()
{
    MeshWebrtcCallService* engine = m_engine.get();
    // Streams of single peers only refresh the attached views; no changed() is raised here.
    connect(engine, &MeshWebrtcCallService::remoteStreamsChanged, this, [this] { m_feeds->refeed(); });
    connect(engine, &MeshWebrtcCallService::localStreamChanged, this, [this] {
        m_feeds->refeed();
        emit changed();
    });
    connect(engine, &MeshWebrtcCallService::remoteStreamChanged, this, [this] {
        // The views get the new stream before changed() makes the page read its state again. With
        // no remote stream a swapped small view would have nothing to show, so the swap is undone
        // in between.
        m_feeds->refeed();
        if (!m_engine->remoteStream())
            m_selfView.unswap();
        emit changed();
    });
}

void ActiveCallViewModel::onEngineState(RtcCallState state)
{
    if (state == RtcCallState::Connected) {
        // The controls take over their state before changed(), so the page reads the final mute,
        // speaker and camera values in one pass. The camera may turn out to be off, and then the
        // own picture must leave the main view.
        m_controls->takeConnectedState();
        if (m_controls->cameraOff())
            m_selfView.unswap();
    }
    emit changed();
    if (state == RtcCallState::Connected) {
        m_controls->applyProximity();
        bumpHud();
    } else if (state == RtcCallState::Ended) {
        // Comes after changed(), so the page learns of the ended state before the closing part can
        // ask it to leave.
        m_closing->engineEnded();
    }
}

void ActiveCallViewModel::onDeclined(const CallDecline& decline)
{
    // The router's signal is not limited to this call, so a decline with another call id is
    // dropped.
    if (!m_call || decline.callId != m_call->id)
        return;
    // No null check is needed: the signal is connected only after assemble() has built both parts.
    m_progress->noteDeclined(decline.username);
    m_participants->noteDeclined(decline.username);
}

void ActiveCallViewModel::leave()
{
    // The sheet is asked to close first, while the page it belongs to is still there.
    if (sheetOpen())
        emit closeSheetRequested();
    emit leaveRequested();
}

// --- What the screen shows ----------------------------------------------------------------

bool ActiveCallViewModel::isVideo() const
{
    return m_call && m_call->kind == CallKind::Video;
}

bool ActiveCallViewModel::isGroup() const
{
    return m_participants && m_participants->isGroup();
}

QString ActiveCallViewModel::title() const
{
    return m_participants ? m_participants->title() : QStringLiteral("Em chamada");
}

QString ActiveCallViewModel::peerAvatarUrl() const
{
    return m_participants ? m_participants->peerAvatarUrl() : QString();
}

QString ActiveCallViewModel::statusLabel() const
{
    if (m_progress)
        return m_progress->statusLabel();
    // Before assembly the shared rule still supplies the text, with the inputs of a call that is
    // preparing and connecting.
    return CallScreenRules::callStatusLabel(false, 0, false, RtcPhase::Preparing, RtcCallState::Connecting);
}

QString ActiveCallViewModel::stateName() const
{
    return m_progress ? m_progress->stateName() : QStringLiteral("connecting");
}

bool ActiveCallViewModel::muted() const
{
    return m_controls && m_controls->muted();
}

bool ActiveCallViewModel::speakerOn() const
{
    return m_controls && m_controls->speakerOn();
}

bool ActiveCallViewModel::cameraOff() const
{
    return m_controls && m_controls->cameraOff();
}

bool ActiveCallViewModel::isRecording() const
{
    return m_recording && m_recording->isRecording();
}

QStringList ActiveCallViewModel::rosterNames() const
{
    return m_participants ? m_participants->rosterNames() : QStringList();
}

QVariantList ActiveCallViewModel::roster() const
{
    return m_participants ? m_participants->roster() : QVariantList();
}

bool ActiveCallViewModel::showsRoster() const
{
    return m_participants && m_participants->showsRoster();
}

bool ActiveCallViewModel::canAddParticipant() const
{
    return m_participants ? m_participants->canAddParticipant() : CallScreenRules::canAddParticipant(0);
}

bool ActiveCallViewModel::sheetOpen() const
{
    return m_invite && m_invite->sheetOpen();
}

QVariantList ActiveCallViewModel::inviteCandidates() const
{
    if (!m_container || !m_participants)
        return {};
    QList<Contact> contacts;
    try {
        const std::shared_ptr<ContactListStream> stream = m_container->read(acceptedContactsProvider);
        // A stream without a value and a provider that throws both leave the list empty, so the
        // sheet opens with no contacts and no error.
        if (stream->hasValue())
            contacts = stream->contacts();
    } catch (const std::exception&) {
        // No contacts to offer.
    }
    return m_participants->inviteCandidates(contacts);
}

bool ActiveCallViewModel::hudVisible() const
{
    // Counts as visible until the overlay part exists, so the controls are not hidden during
    // start-up.
    return !m_hud || m_hud->visible();
}

bool ActiveCallViewModel::ownCameraSends() const
{
    // The controls can report the camera off while the engine still has a local stream, so both
    // are tested.
    return m_engine && m_engine->localStream() && !cameraOff();
}

bool ActiveCallViewModel::mainShowsVideo() const
{
    if (!m_engine)
        return false;
    // Swapped, the main view carries the own picture and follows the own camera; otherwise it
    // depends on the remote stream alone.
    if (swapped())
        return ownCameraSends();
    return m_engine->remoteStream() != nullptr;
}

bool ActiveCallViewModel::selfViewShown() const
{
    // Unswapped, the small view needs only the own camera. Swapped, it carries the remote picture,
    // so that stream must exist too. The engine can be dereferenced here because ownCameraSends()
    // is false without one.
    return ownCameraSends() && (!swapped() || m_engine->remoteStream());
}

QVariantList ActiveCallViewModel::groupTiles() const
{
    return m_participants ? m_participants->groupTiles(ownCameraSends()) : QVariantList();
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
    // The prefix is five characters long: "peer:ana" is looked up as "ana". A source of none of
    // the three forms gives null.
    if (source.startsWith(QLatin1String("peer:")))
        return m_engine->remoteStreams().value(source.mid(5));
    return nullptr;
}

void ActiveCallViewModel::attachVideo(const QString& source, QObject* sink)
{
    m_feeds->attach(source, sink);
}

void ActiveCallViewModel::detachVideo(const QString& source, QObject* sink)
{
    m_feeds->detach(source, sink);
}

// --- Controls -----------------------------------------------------------------------------

void ActiveCallViewModel::toggleMute()
{
    // The control may be pressed before assembly or after it failed; with no part to act on, the
    // press does nothing. The other controls follow the same pattern.
    if (m_controls)
        m_controls->toggleMute();
}

void ActiveCallViewModel::toggleSpeaker()
{
    if (m_controls)
        m_controls->toggleSpeaker();
}

void ActiveCallViewModel::toggleVideo()
{
    if (m_controls)
        m_controls->toggleVideo();
}

void ActiveCallViewModel::switchCamera()
{
    if (m_controls)
        m_controls->switchCamera();
}

void ActiveCallViewModel::end()
{
    if (m_closing)
        m_closing->end();
}

void ActiveCallViewModel::toggleRecording()
{
    if (m_recording)
        m_recording->toggle();
}

void ActiveCallViewModel::addParticipant()
{
    // Using a control counts as activity, so the overlay is bumped before the invite opens.
    bumpHud();
    if (m_invite)
        m_invite->open();
}

void ActiveCallViewModel::inviteChosen(const QString& username)
{
    if (m_invite)
        m_invite->chosen(username);
}

// --- Overlay and self view ----------------------------------------------------------------

void ActiveCallViewModel::bumpHud()
{
    if (m_hud)
        m_hud->bump();
}

void ActiveCallViewModel::toggleHud()
{
    if (m_hud)
        m_hud->toggle();
}

void ActiveCallViewModel::setWindowGeometry(double width, double height, double topInset, double bottomInset)
{
    // The self view is not one of the assembled parts, so the page may report its size before the
    // call services are ready.
    m_selfView.setWindow(QSizeF(width, height), topInset, bottomInset);
    emit previewChanged();
}

void ActiveCallViewModel::previewTap()
{
    bumpHud();
    // A tap is judged by whether a remote stream exists. A true result affects the main view too,
    // hence changed(), which brings previewChanged() along.
    if (m_selfView.tap(m_engine && m_engine->remoteStream()))
        emit changed();
}

void ActiveCallViewModel::previewDoubleTap()
{
    bumpHud();
    m_selfView.doubleTap();
    // Affects only the small view, so the rest of the page is not told to read again.
    emit previewChanged();
}

void ActiveCallViewModel::previewPanStart()
{
    bumpHud();
    m_selfView.panStart();
    emit previewChanged();
}

void ActiveCallViewModel::previewPanUpdate(double dx, double dy)
{
    // Takes the movement of one drag step, not an absolute position. It runs many times per drag,
    // so it neither bumps the overlay nor raises changed().
    m_selfView.panUpdate(QPointF(dx, dy));
    emit previewChanged();
}

void ActiveCallViewModel::previewPanEnd()
{
    // Closes the drag begun by previewPanStart; the page then reads the position the self view has
    // settled on.
    m_selfView.panEnd();
    emit previewChanged();
}
