/*
 * Drives one voice-message bubble for QML, turning the message's inputs, the shared player's state
 * and the local audio file into the button, status line, slider and speed label that the view
 * binds to. Playing and fetching wait until componentComplete() or attach() supplies the services.
 * From then on the player's signal leads to followPlayer() and the downloader's to
 * refreshLocalPath(), which emit changed() only when something differs. A tap goes to
 * startDownload() while the file is absent and to toggle() once it is here. Both are coroutines
 * that can outlive the object, so they copy what they need and check it again after waiting.
 */
#include "screens/chat/bodies/voice_message_player.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "data/media/media_downloader.h"
#include "data/media/providers.h"
#include "features/chat/data/voice_chain.h"
#include "services/session/voice_chain_provider.h"
#include "features/chat/domain/message.h"
#include "features/chat/domain/voice_sequence.h"
#include "shared/audio/audio_playback_service.h"
#include "shared/audio/audio_playback_service_provider.h"
#include "shared/audio/audio_time_text.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Reads a whole number out of a QML value, for ids and durations alike. 42 and the string "42"
// both give 42, while 12.5, NaN, null or other text give nothing.
std::optional<qint64> voicePlayerIdOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Doubles hold every integer exactly up to 2^53, about 9.007e15, so the 9e15 bound refuses
    // values that may already be rounded and keeps the cast below in range.
    if (!ok || !std::isfinite(number) || number != std::floor(number) || std::abs(number) > 9e15)
        return std::nullopt;
    return qint64(number);
}

} // namespace

VoiceMessagePlayer::VoiceMessagePlayer(QObject* parent)
    : QObject(parent)
{
}

VoiceMessagePlayer::~VoiceMessagePlayer() = default;

void VoiceMessagePlayer::componentComplete()
{
    // Set before any return, because setMessageId() acts on a new id only once this is true; until
    // then the bindings may still be arriving one by one.
    m_complete = true;
    if (m_services.player)
        return;
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    Services services;
    try {
        // A throw skips the reads after it, so the services can end up partly filled. The other
        // methods therefore test each pointer on its own.
        services.player = container->read(audioPlaybackServiceProvider);
        services.chain = container->read(voiceChainProvider);
        services.downloader = container->read(mediaDownloaderProvider);
    } catch (const std::exception& error) {
        // Without the server's client (before start-up built it) the bubble shows the
        // message and cannot fetch it; it never takes the view down.
        appLog().w(QStringLiteral("[voz] sem serviços"), error);
    }
    attach(std::move(services));
}

void VoiceMessagePlayer::attach(Services services)
{
    // The old connections go first, so that a second attach() neither hears the former services
    // nor reacts twice when the same one is passed again.
    if (m_services.player)
        disconnect(m_services.player.get(), nullptr, this, nullptr);
    if (m_services.downloader)
        disconnect(m_services.downloader.get(), nullptr, this, nullptr);
    m_services = std::move(services);
    if (m_services.player)
        connect(m_services.player.get(), &AudioPlaybackService::stateChanged, this, &VoiceMessagePlayer::followPlayer);
    if (m_services.downloader) {
        // The signal carries the id of whichever file arrived, so the bubble reacts only to its
        // own.
        connect(m_services.downloader.get(), &MediaDownloader::audioReady, this, [this](qint64 id) {
            if (id == m_serverId && m_serverId > 0)
                refreshLocalPath();
        });
    }
    m_complete = true;
    // The order matters: refreshLocalPath() finds a file already on disk or a fetch already
    // running, and startDownloadIfNeeded() relies on both answers to avoid a needless download.
    followPlayer();
    refreshLocalPath();
    startDownloadIfNeeded();
}

// --- inputs -----------------------------------------------------------------------------

void VoiceMessagePlayer::setMessageId(const QVariant& id)
{
    if (id == m_messageId)
        return;
    m_messageId = id;
    // An id that is not a whole number becomes 0, which the rest of the class reads as "not on the
    // server": no fetching, no playing and a ring for a button.
    const qint64 server = voicePlayerIdOf(id).value_or(0);
    const bool changedId = server != m_serverId;
    m_serverId = std::max<qint64>(0, server);
    emit inputsChanged();
    if (changedId && m_complete) {
        // The path and flags describe the previous message. They are cleared before the lookups,
        // and a fetch still running for the old id is kept out by the id check in startDownload().
        m_localPath.reset();
        m_downloading = false;
        m_downloadFailed = false;
        followPlayer();
        refreshLocalPath();
        startDownloadIfNeeded();
    }
    emit changed();
}

// Both signals are needed: inputsChanged() notifies the input property itself, and changed() the
// values computed from it, such as statusKind from status or unplayedMark from audioPlayed.
#define KOVA_VOICE_SETTER(Setter, member, Type)                                                                        \
    void VoiceMessagePlayer::Setter(Type value)                                                                        \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        emit inputsChanged();                                                                                          \
        emit changed();                                                                                                \
    }

KOVA_VOICE_SETTER(setSender, m_sender, const QString&)
KOVA_VOICE_SETTER(setStatus, m_status, const QString&)
KOVA_VOICE_SETTER(setFileName, m_fileName, const QVariant&)
KOVA_VOICE_SETTER(setBody, m_body, const QString&)
KOVA_VOICE_SETTER(setAudioDuration, m_audioDuration, const QVariant&)
KOVA_VOICE_SETTER(setAudioPlayed, m_audioPlayed, bool)
KOVA_VOICE_SETTER(setOutgoing, m_outgoing, bool)
KOVA_VOICE_SETTER(setIsDirect, m_isDirect, bool)
KOVA_VOICE_SETTER(setLabel, m_label, const QString&)
KOVA_VOICE_SETTER(setOwnLabel, m_ownLabel, const QString&)
KOVA_VOICE_SETTER(setTitle, m_title, const QString&)

#undef KOVA_VOICE_SETTER

void VoiceMessagePlayer::setConversationId(double id)
{
    // Casting NaN or infinity to an integer is undefined, so they become 0. Only inputsChanged()
    // follows, since no computed property reads the conversation.
    const qint64 value = std::isfinite(id) ? qint64(id) : 0;
    if (value == m_conversationId)
        return;
    m_conversationId = value;
    emit inputsChanged();
}

// --- state ------------------------------------------------------------------------------

AudioPlaybackState VoiceMessagePlayer::filtered() const
{
    // The player serves every bubble, so a state that belongs to another message is replaced by
    // the idle one. As a result m_state only ever describes this message.
    if (!m_services.player || m_serverId <= 0)
        return AudioPlaybackState::idle();
    const AudioPlaybackState state = m_services.player->state();
    return state.messageId == m_serverId ? state : AudioPlaybackState::idle();
}

void VoiceMessagePlayer::followPlayer()
{
    const AudioPlaybackState next = filtered();
    if (next == m_state)
        return; // other messages' positions do not touch this bubble
    m_state = next;
    emit changed();
}

QString VoiceMessagePlayer::extension() const
{
    const std::optional<QString> name =
        m_fileName.isValid() && !m_fileName.isNull() ? std::optional<QString>(m_fileName.toString()) : std::nullopt;
    return voiceFileExtension(name, m_body);
}

// Accepts 1 to 86400 seconds, that is up to one day. 0, 86401 or 12.5 count as unknown, and then
// only the player can supply a length.
std::optional<int> VoiceMessagePlayer::knownSeconds() const
{
    const std::optional<qint64> seconds = voicePlayerIdOf(m_audioDuration);
    if (!seconds || *seconds <= 0 || *seconds > 24 * 3600)
        return std::nullopt;
    return int(*seconds);
}

std::chrono::milliseconds VoiceMessagePlayer::duration() const
{
    return duracaoEfetivaDeAudio(m_state.duracaoDoPlayer, knownSeconds());
}

void VoiceMessagePlayer::refreshLocalPath()
{
    if (m_serverId <= 0 || !m_services.downloader)
        return;
    const std::optional<QString> path = m_services.downloader->localAudioPathIfExists(m_serverId, extension());
    const bool downloading = m_services.downloader->isAudioDownloading(m_serverId);
    if (path == m_localPath && downloading == m_downloading)
        return;
    // A file that has just appeared cancels an earlier failure. A refresh that finds none leaves
    // the failure flag alone, so the error stays visible.
    if (path && !m_localPath)
        m_downloadFailed = false;
    m_localPath = path;
    m_downloading = downloading;
    emit changed();
}

// Fetches without a tap, when the services are attached or the id changes. m_downloading is also
// true when the downloader reports a fetch for this id started elsewhere, so that one is not
// repeated.
void VoiceMessagePlayer::startDownloadIfNeeded()
{
    if (m_serverId <= 0 || m_localPath || m_downloading || !m_services.downloader)
        return;
    detached(startDownload(), QStringLiteral("[voz] download"));
}

// Fetches the file and returns its path, or nothing on failure. The downloading flag is set before
// the first wait, so a tap that comes during the fetch sees it and starts no second one.
QCoro::Task<std::optional<QString>> VoiceMessagePlayer::startDownload()
{
    if (m_serverId <= 0 || !m_services.downloader)
        co_return std::nullopt;
    QPointer<VoiceMessagePlayer> self(this);
    const std::shared_ptr<MediaDownloader> downloader = m_services.downloader;
    const qint64 id = m_serverId;
    m_downloading = true;
    emit changed();
    auto fetching = downloader->ensureLocalAudio(extension(), id);
    const std::optional<QString> path = co_await fetching;
    // While waiting, the view may have destroyed this object or given it another message. self is
    // tested first because reading m_serverId needs a living object; the caller gets the path
    // either way.
    if (self && m_serverId == id) {
        m_localPath = path;
        m_downloading = false;
        m_downloadFailed = !path;
        emit changed();
    }
    co_return path;
}

// --- what the view shows -----------------------------------------------------------------

VoiceMessagePlayer::StatusLine VoiceMessagePlayer::statusLine(const StatusInputs& in)
{
    // The order of the tests is the priority: an error hides everything else, and a message not on
    // the server never offers a download.
    if (in.error)
        return {QStringLiteral("error"), {}};
    if (!in.onServer)
        return {in.queued ? QStringLiteral("queued") : QStringLiteral("sending"), {}};
    if (!in.hasLocalFile && !in.downloading)
        return {QStringLiteral("download"), {}};
    const bool durationKnown = in.duration > std::chrono::milliseconds::zero();
    // A position above zero keeps "progress" on show while paused. With no known length the total
    // reads "--:--" instead of a misleading zero.
    if (in.playing || in.position > std::chrono::milliseconds::zero()) {
        const QString total = durationKnown ? AudioTimeText::clock(in.duration) : QStringLiteral("--:--");
        return {QStringLiteral("progress"), AudioTimeText::clock(in.position) + QStringLiteral(" / ") + total};
    }
    if (durationKnown)
        return {QStringLiteral("duration"), AudioTimeText::clock(in.duration)};
    return {QStringLiteral("audio"), {}};
}

VoiceMessagePlayer::StatusLine VoiceMessagePlayer::currentStatusLine() const
{
    // The values are matched to StatusInputs by position, and several neighbours are bools, so a
    // changed field order there would still compile and show the wrong status.
    return statusLine({m_state.erro || m_downloadFailed, onServer(), m_status == QLatin1String("queued"),
                       hasLocalFile(), m_downloading, m_state.tocando, m_state.posicao, duration()});
}

QString VoiceMessagePlayer::statusKind() const
{
    return currentStatusLine().kind;
}

QString VoiceMessagePlayer::timeText() const
{
    return currentStatusLine().time;
}

QString VoiceMessagePlayer::button() const
{
    // Loading and downloading win over playing, so the ring shows until the player is ready even
    // if it already reports itself as playing.
    if (m_state.carregando || m_downloading || !onServer())
        return QStringLiteral("ring");
    if (m_state.tocando)
        return QStringLiteral("pause");
    return hasLocalFile() ? QStringLiteral("play") : QStringLiteral("download");
}

double VoiceMessagePlayer::sliderMaximum() const
{
    // An unknown length gives 1 rather than 0, so that the slider's range is never empty and the
    // clamp in sliderValue() has valid bounds.
    const qint64 ms = duration().count();
    return ms > 0 ? double(ms) : 1.0;
}

double VoiceMessagePlayer::sliderValue() const
{
    // The player may run slightly past the stated length: 12300 ms in a 12000 ms message shows as
    // 12000.
    return std::clamp(double(m_state.posicao.count()), 0.0, sliderMaximum());
}

bool VoiceMessagePlayer::sliderEnabled() const
{
    // Because m_state is filtered, an id above zero means the player holds this very message, so a
    // slider in another bubble cannot move its track.
    return m_state.messageId > 0 && !m_state.erro && !m_state.carregando;
}

bool VoiceMessagePlayer::unplayedMark() const
{
    return !m_outgoing && m_isDirect && !m_audioPlayed;
}

QString VoiceMessagePlayer::speedLabel() const
{
    const int index = m_services.chain ? m_services.chain->speedIndex(m_serverId) : 0;
    return AudioTimeText::speedLabel(AudioTimeText::speeds().value(index, 1.0));
}

// --- actions ------------------------------------------------------------------------------

void VoiceMessagePlayer::tap()
{
    if (m_serverId <= 0 || !m_services.player)
        return;
    // A tap without a file only fetches it; playing takes another tap once the file is here.
    if (hasLocalFile())
        detached(toggle(), QStringLiteral("[voz] tocar"));
    else if (!m_downloading)
        detached(startDownload(), QStringLiteral("[voz] download"));
}

QCoro::Task<> VoiceMessagePlayer::toggle()
{
    QPointer<VoiceMessagePlayer> self(this);
    // Copies taken at the moment of the tap: the shared pointers keep the services alive across
    // the waits, and every branch below judges the same state even if the player moves on
    // meanwhile.
    const Services services = m_services;
    const AudioPlaybackState state = m_state;
    const qint64 id = m_serverId;
    if (state.tocando) {
        auto pausing = services.player->pausar();
        co_await pausing;
        co_return;
    }
    if (state.erro || m_downloadFailed) {
        // A broken file: drop the track and the local copy, then fetch it again below.
        const QString ext = extension();
        // The extension was read before this first wait because it needs the object's members. The
        // object is checked only after both steps, so the bad copy is dropped even if the bubble
        // is gone.
        auto discarding = services.player->descartarFaixa(int(id));
        co_await discarding;
        if (services.downloader) {
            auto invalidating = services.downloader->invalidateAudio(id, ext);
            co_await invalidating;
        }
        if (!self)
            co_return;
        // With the path cleared, the code below has to look the file up again and fetch it if it
        // is absent, instead of reusing the broken one.
        m_downloadFailed = false;
        m_localPath.reset();
        emit changed();
    }
    // Idle or failed means starting from the beginning. The snapshot still says erro after the
    // track was dropped, so the repair above always continues here.
    if (state.messageId == 0 || state.erro) {
        std::optional<QString> path = m_localPath;
        if (!path && services.downloader)
            path = services.downloader->localAudioPathIfExists(id, extension());
        if (!path) {
            auto fetching = startDownload();
            path = co_await fetching;
        }
        // Members are read from here on, so the object must still exist. If there is no path,
        // startDownload() has already recorded the failure for the view.
        if (!self || !path)
            co_return;
        Message message;
        message.id = id;
        message.conversationId = m_conversationId;
        message.sender = m_sender;
        message.type = MessageType::audio;
        message.audioDuration = knownSeconds();
        // Only messages from others are marked as played; one's own have no such state to report.
        if (!m_outgoing && services.chain)
            services.chain->markPlayed(message);

        PedidoDeAudio request;
        request.messageId = int(id);
        request.conversationId = int(m_conversationId);
        request.filePath = *path;
        request.label = m_label;
        request.title = m_title;
        request.audioDuration = knownSeconds();
        // The speed comes from the chain, so a choice made before playing applies from the start.
        // An index outside the table falls back to normal speed.
        const int speed = services.chain ? services.chain->speedIndex(id) : 0;
        request.velocidade = AudioTimeText::speeds().value(speed, 1.0);
        VoiceChain::Labels labels{m_ownLabel, m_title, m_isDirect};
        if (services.chain) {
            auto playing = services.chain->play(std::move(request), std::move(labels));
            co_await playing;
        } else {
            auto playing = services.player->tocar(std::move(request));
            co_await playing;
        }
        co_return;
    }
    // Reached only when the player already holds this message without playing it or having failed,
    // so it continues from where it stopped.
    auto resuming = services.player->retomar();
    co_await resuming;
}

void VoiceMessagePlayer::cycleSpeed()
{
    if (!m_services.chain || m_serverId <= 0)
        return;
    // The choice is stored even when nothing plays, and toggle() picks it up later. The player
    // itself is told only if it holds this message.
    const int next = AudioTimeText::nextSpeedIndex(m_services.chain->speedIndex(m_serverId));
    m_services.chain->setSpeedIndex(m_serverId, next);
    emit changed();
    if (m_state.messageId == m_serverId && m_services.player)
        detached(m_services.player->definirVelocidade(AudioTimeText::speeds().value(next, 1.0)),
                 QStringLiteral("[voz] velocidade"));
}

void VoiceMessagePlayer::seek(double milliseconds)
{
    // NaN would pass through the clamp and has no defined rounding, so it is refused here. In a
    // 12000 ms message 5000.6 seeks to 5001, -50 to 0 and 15000 to 12000.
    if (!m_services.player || !std::isfinite(milliseconds) || !sliderEnabled())
        return;
    const qint64 ms = qint64(std::llround(std::clamp(milliseconds, 0.0, sliderMaximum())));
    detached(m_services.player->irPara(std::chrono::milliseconds(ms)), QStringLiteral("[voz] irPara"));
}
