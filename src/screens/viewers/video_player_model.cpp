/*
 * Drives the playback of one local video: it makes and opens a player, turns user input into play,
 * pause and seek steps, and reports changes through stateChanged. componentComplete() collects the
 * services and starts the first preparation; a successful new download starts another. The waiting
 * steps are coroutines that hold their own reference to the player and look at the model again
 * after waiting, since it may be closed or destroyed by then. m_generation tells the current
 * preparation from a superseded one, and m_closed makes late steps stop. Setting localPath alone
 * loads nothing, so the path must be in place before completion.
 */
#include "screens/viewers/video_player_model.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/responsive/orientacao.h"
#include "core/text/sanitize.h"
#include "core/time/clock.h"
#include "core/time/clock_provider.h"
#include "data/files/system_file_opener.h"
#include "data/files/system_file_opener_provider.h"
#include "data/media/media_downloader.h"
#include "data/media/providers.h"
#include "features/chat/domain/attachment_kinds.h"
#include "features/viewers/domain/video_time_text.h"
#include "shared/audio/active_audio.h"
#include "shared/video/video_player.h"
#include "shared/video/video_player_provider.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <typeinfo>

namespace {

// A made player, stopped and released when its last holder lets go (the screen, or a step
// still waiting on it after the screen closed).
std::shared_ptr<VideoPlayer> heldVideoPlayer(std::unique_ptr<VideoPlayer> made)
{
    // An empty factory result becomes an exception, so runPrepare() shows it like a refusal by the
    // engine and the deleter below can count on a player that is not null.
    if (!made)
        throw std::runtime_error("no video player");
    return std::shared_ptr<VideoPlayer>(made.release(), [](VideoPlayer* player) {
        player->release();
        delete player;
    });
}

// Reads a loosely typed QML value as an integer. Text such as "42" gives 42, while "abc", null or
// an unset value gives nothing instead of a misleading 0.
std::optional<qint64> videoWholeNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

VideoPlayerModel::VideoPlayerModel(QObject* parent)
    : QObject(parent)
{
}

VideoPlayerModel::~VideoPlayerModel()
{
    // Set before cancelHide(), which then stops the timer without emitting stateChanged from an
    // object that is being destroyed.
    m_closed = true;
    cancelHide();
    releasePlayer();
}

void VideoPlayerModel::componentComplete()
{
    // Services given through setServices() before completion win over the container's.
    if (!m_servicesGiven) {
        if (ProviderContainer* container = QmlServices::container(this)) {
            try {
                m_factory = container->read(videoPlayerFactoryProvider)->make;
                m_clock = container->read(clockProvider);
                m_opener = container->read(systemFileOpenerProvider);
                m_downloader = container->read(mediaDownloaderProvider);
            } catch (const std::exception& error) {
                // A failed read leaves that service and the ones after it unset. The screen still
                // goes on: without a factory runPrepare() ends in the error state, without a clock
                // the controls do not hide by themselves.
                appLog().w(QStringLiteral("VideoPlayer: serviços indisponíveis"), LoggedError(error));
            }
        }
    }
    m_complete = true;
    prepare();
}

void VideoPlayerModel::setServices(PlayerFactory factory, std::shared_ptr<Clock> clock,
                                   std::shared_ptr<MediaDownloader> downloader, std::shared_ptr<SystemFileOpener> opener)
{
    m_servicesGiven = true;
    m_factory = std::move(factory);
    m_clock = std::move(clock);
    m_downloader = std::move(downloader);
    m_opener = std::move(opener);
}

void VideoPlayerModel::setLocalPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit inputChanged();
}

void VideoPlayerModel::setFileName(const QString& name)
{
    if (name == m_fileName)
        return;
    m_fileName = name;
    emit inputChanged();
}

void VideoPlayerModel::setMessageId(const QVariant& id)
{
    if (id == m_messageId)
        return;
    m_messageId = id;
    emit inputChanged();
    // retryOffered depends on the message id but notifies through stateChanged, so both signals
    // are needed.
    emit stateChanged();
}

void VideoPlayerModel::setFileSize(const QVariant& size)
{
    if (size == m_fileSize)
        return;
    m_fileSize = size;
    emit inputChanged();
}

void VideoPlayerModel::setVideoOutput(QObject* output)
{
    if (output == m_output)
        return;
    m_output = output;
    // Passes a new output to the player in use; a player made later gets m_output in runPrepare().
    if (m_player)
        m_player->setOutput(output);
    emit inputChanged();
}

QString VideoPlayerModel::displayTitle() const
{
    // Trimming only decides whether there is a name; the name that is shown comes from the
    // untrimmed text.
    if (m_fileName.trimmed().isEmpty())
        return QStringLiteral("Vídeo");
    return sanitizeForText(m_fileName);
}

// Only a positive id counts as a message the server holds: 15 gives 15, while 0, -3 or an
// unreadable value gives nothing, and with it no new download.
std::optional<qint64> VideoPlayerModel::serverId() const
{
    const std::optional<qint64> id = videoWholeNumber(m_messageId);
    if (!id || *id <= 0)
        return std::nullopt;
    return id;
}

bool VideoPlayerModel::retryOffered() const
{
    return serverId().has_value() && !m_retried;
}

bool VideoPlayerModel::playing() const
{
    return m_player && m_player->state().playing;
}

bool VideoPlayerModel::completed() const
{
    return m_player && m_player->state().completed;
}

// The upper end stays above zero even without a player or a known duration, so the bar has a real
// range and the clamp in barValue() has valid bounds.
double VideoPlayerModel::barTo() const
{
    const qint64 duration = m_player ? m_player->state().durationMs : 0;
    return duration > 0 ? double(duration) : 1.0;
}

bool VideoPlayerModel::seekable() const
{
    return m_player && m_player->state().durationMs > 0;
}

double VideoPlayerModel::barValue() const
{
    const double value = m_dragValue ? *m_dragValue : double(m_player ? m_player->state().positionMs : 0);
    // With a duration of 60000 ms, a drag to 75000 is held at 60000 and one to -20 at 0.
    return std::clamp(value, 0.0, barTo());
}

QString VideoPlayerModel::timeText() const
{
    const qint64 duration = m_player ? m_player->state().durationMs : 0;
    // Built from barValue(), so the time shown follows the finger during a drag, before any seek
    // is made.
    return formatarTempoDeVideo(std::llround(barValue())) + QStringLiteral(" / ") + formatarTempoDeVideo(duration);
}

bool VideoPlayerModel::hideScheduled() const
{
    return m_hideTimer && m_hideTimer->isActive();
}

QString VideoPlayerModel::engineMessage(const std::exception& error)
{
    const QString text = QString::fromUtf8(error.what()).trimmed();
    if (!text.isEmpty())
        return text;
    // std::exception is polymorphic, so typeid on the reference names the class that was thrown,
    // not the base class.
    return QString::fromLatin1(typeid(error).name());
}

void VideoPlayerModel::prepare()
{
    if (m_closed)
        return;
    m_loading = true;
    m_errorText.clear();
    m_errorDetail.clear();
    emit stateChanged();
    // Each preparation gets its own number. The first runs as 1; downloadAgain() raises the count
    // to 2 and the preparation after it runs as 3, so a first one still waiting sees that 1 is out
    // of date and stops.
    detached(runPrepare(m_path, ++m_generation), QStringLiteral("VideoPlayer: preparar"));
}

// Takes the path by value because the coroutine goes on after the caller has returned. It
// publishes the player only once the file is open; a failure at any step inside the try ends in
// the catch below.
QCoro::Task<> VideoPlayerModel::runPrepare(QString path, int generation)
{
    // The model can be destroyed during a wait. This pointer then turns null, and it must be
    // tested before any member is touched.
    QPointer<VideoPlayerModel> self(this);
    // A voice message that plays stops before the video starts.
    auto pausing = ActiveAudio::pause();
    co_await pausing;
    if (!self || !current(generation))
        co_return;
    releasePlayer();
    const PlayerFactory factory = m_factory;
    // Declared outside the try so that the catch can tell whether this player had already become
    // m_player.
    std::shared_ptr<VideoPlayer> player;
    try {
        if (!factory)
            throw std::runtime_error("no video player");
        player = heldVideoPlayer(factory());
        if (m_output)
            player->setOutput(m_output);
        auto opening = player->open(path);
        co_await opening;
        if (!self || !self->current(generation))
            co_return; // the local holder releases the player
        // Connected only after opening, so state changes during the opening do not reach
        // onPlayerValue(); a refusal at that stage arrives as an exception.
        connect(player.get(), &VideoPlayer::stateChanged, this, &VideoPlayerModel::onPlayerValue);
        m_player = player;
        m_loading = false;
        m_errorText.clear();
        m_errorDetail.clear();
        // Announced before play() is awaited, so the screen leaves its loading state as soon as
        // the file is open.
        emit stateChanged();
        auto starting = player->play();
        co_await starting;
        if (!self || !self->current(generation))
            co_return;
        scheduleHide();
    } catch (const std::exception& error) {
        appLog().e(QStringLiteral("VideoPlayer: motor recusou ") + path, LoggedError(error));
        const QString detail = engineMessage(error);
        if (self && self->current(generation)) {
            // If play() failed, m_player is this player and must go. If open() failed, m_player
            // was not set yet and the local holder lets the player go. If the factory failed, both
            // are null and releasePlayer() returns at once.
            if (m_player == player)
                releasePlayer();
            m_loading = false;
            m_errorText = engineRefusedText();
            m_errorDetail = detail;
            emit stateChanged();
        }
    }
}

void VideoPlayerModel::onPlayerValue()
{
    if (m_closed)
        return;
    if (m_player) {
        const QString error = m_player->state().error.trimmed();
        // Only the first error is kept: later state changes that still carry an error do not
        // replace the text, nor the one set by another failure. The player stays in place here.
        if (!error.isEmpty() && m_errorText.isEmpty()) {
            m_errorText = playbackFailedText();
            m_errorDetail = error;
            cancelHide();
        }
    }
    emit stateChanged();
}

void VideoPlayerModel::cancelHide()
{
    if (m_hideTimer && m_hideTimer->isActive()) {
        m_hideTimer->stop();
        // Stays silent once closed, so the destructor can stop the timer without a signal.
        if (!m_closed)
            emit stateChanged();
    }
}

// Restarts the countdown from zero, so a new play, tap or drag gives the full delay again. Nothing
// is scheduled while the video is paused, which keeps the controls on screen.
void VideoPlayerModel::scheduleHide()
{
    cancelHide();
    if (m_closed || !playing() || !m_clock)
        return;
    // The timer is made once, on first need, and reused; connecting again for each schedule would
    // run the handler several times per timeout.
    if (!m_hideTimer) {
        m_hideTimer = m_clock->createTimer();
        m_hideTimer->setSingleShot(true);
        connect(m_hideTimer.get(), &ClockTimer::timeout, this, [this] {
            if (m_closed)
                return;
            m_controlsVisible = false;
            emit stateChanged();
        });
    }
    m_hideTimer->start(std::chrono::milliseconds(kControlsHideMs));
    emit stateChanged();
}

void VideoPlayerModel::tapVideo()
{
    if (m_closed)
        return;
    m_controlsVisible = !m_controlsVisible;
    // A tap that hides the controls leaves a running timer alone: its timeout merely sets the same
    // false again. Showing them starts a fresh countdown.
    if (m_controlsVisible)
        scheduleHide();
    emit stateChanged();
}

void VideoPlayerModel::togglePlayPause()
{
    if (m_closed || !m_player)
        return;
    detached(runToggle(), QStringLiteral("VideoPlayer: tocar ou pausar"));
}

QCoro::Task<> VideoPlayerModel::runToggle()
{
    QPointer<VideoPlayerModel> self(this);
    // Keeps the player alive across the waits even if close() or downloadAgain() clears m_player
    // meanwhile.
    const std::shared_ptr<VideoPlayer> player = m_player;
    if (!player)
        co_return;
    if (player->state().playing) {
        auto pausing = player->pause();
        co_await pausing;
        // The order matters: m_closed may be read only after self has shown that the model still
        // exists.
        if (!self || m_closed)
            co_return;
        cancelHide();
        m_controlsVisible = true;
        emit stateChanged();
        co_return;
    }
    // A finished video goes back to 0 before playing, so the button works as a replay.
    if (player->state().completed) {
        auto rewinding = player->seek(0);
        co_await rewinding;
        if (!self || m_closed)
            co_return;
    }
    auto starting = player->play();
    co_await starting;
    if (!self || m_closed)
        co_return;
    scheduleHide();
}

void VideoPlayerModel::dragStarted()
{
    if (m_closed || !m_player)
        return;
    cancelHide();
    // Read before the pause is requested, because afterwards the player would no longer report
    // that it plays. runDragEnd() uses it to decide whether to resume.
    m_wasPlaying = playing();
    if (m_wasPlaying)
        detached(m_player->pause(), QStringLiteral("VideoPlayer: pausar para arrastar"));
    emit stateChanged();
}

void VideoPlayerModel::dragMoved(double value)
{
    if (m_closed || !m_player)
        return;
    m_dragValue = value;
    emit stateChanged();
}

void VideoPlayerModel::dragEnded(double value)
{
    if (m_closed)
        return;
    // Cleared before the seek, so the bar returns to the player's own position and is not stuck on
    // the drag value if the seek fails.
    m_dragValue.reset();
    emit stateChanged();
    if (m_player)
        detached(runDragEnd(value), QStringLiteral("VideoPlayer: buscar posição"));
}

QCoro::Task<> VideoPlayerModel::runDragEnd(double value)
{
    QPointer<VideoPlayerModel> self(this);
    const std::shared_ptr<VideoPlayer> player = m_player;
    // Copied before the first wait, since a new drag could overwrite m_wasPlaying while the seek
    // is under way.
    const bool resume = m_wasPlaying;
    if (!player)
        co_return;
    // The bar works in fractional milliseconds: 2500.6 seeks to 2501, and a negative value becomes
    // 0.
    auto seeking = player->seek(std::llround(std::max(0.0, value)));
    co_await seeking;
    // A video that was paused before the drag stays paused at the new position.
    if (!self || m_closed || !resume)
        co_return;
    auto starting = player->play();
    co_await starting;
    if (!self || m_closed)
        co_return;
    scheduleHide();
}

void VideoPlayerModel::openWithSystem()
{
    detached(runOpenWithSystem(m_path), QStringLiteral("VideoPlayer: abrir no sistema"));
}

QCoro::Task<> VideoPlayerModel::runOpenWithSystem(QString path)
{
    QPointer<VideoPlayerModel> self(this);
    const std::shared_ptr<SystemFileOpener> opener = m_opener;
    // A blank file name falls back to the last part of the path, so "/media/clip.mp4" is offered
    // as "clip.mp4".
    const QString name = m_fileName.trimmed().isEmpty() ? QFileInfo(path).fileName() : m_fileName;
    bool opened = false;
    if (opener) {
        auto opening = opener->abrirArquivoNoSistema(path, name, QString());
        opened = co_await opening; // never throws
    }
    // A missing opener leaves opened false and gives the same notice as a refusal.
    if (self && !m_closed && !opened)
        emit notice(noAppText());
}

void VideoPlayerModel::downloadAgain()
{
    const std::optional<qint64> id = serverId();
    if (m_closed || !id || m_retried)
        return;
    // Spent before the download starts, so a failed attempt also uses up the one retry and
    // retryOffered() turns false at once.
    m_retried = true;
    m_loading = true;
    m_errorText.clear();
    m_errorDetail.clear();
    ++m_generation; // a preparation still under way no longer counts
    releasePlayer();
    emit stateChanged();
    detached(runDownloadAgain(*id), QStringLiteral("VideoPlayer: baixar de novo"));
}

QCoro::Task<> VideoPlayerModel::runDownloadAgain(qint64 id)
{
    QPointer<VideoPlayerModel> self(this);
    const std::shared_ptr<MediaDownloader> downloader = m_downloader;
    const QString extension = AttachmentKinds::extensaoDoAnexo(m_path);
    const std::optional<qint64> expected = videoWholeNumber(m_fileSize);
    std::optional<QString> path;
    if (downloader) {
        try {
            // The file is invalidated before it is requested, so that the request does not come
            // while the copy the player refused still counts as valid.
            auto dropping = downloader->invalidateFile(id, extension);
            co_await dropping;
            auto fetching = downloader->ensureLocalFileById(extension, id, expected);
            path = co_await fetching;
        } catch (const std::exception& error) {
            appLog().w(QStringLiteral("VideoPlayer: baixar de novo falhou"), LoggedError(error));
            path.reset();
        }
    }
    if (!self || m_closed)
        co_return;
    // A missing downloader, an exception and an answer without a path all end here with the same
    // message.
    if (!path) {
        m_loading = false;
        m_errorText = downloadAgainFailedText();
        m_errorDetail.clear();
        emit stateChanged();
        co_return;
    }
    // The downloader puts the file back where it was; should it answer another place, the
    // video plays from there.
    if (*path != m_path) {
        // Must be set before prepare(), which opens whatever m_path holds.
        m_path = *path;
        emit inputChanged();
    }
    prepare();
}

void VideoPlayerModel::releasePlayer()
{
    if (!m_player)
        return;
    // The member is emptied and the signals are cut before release(), so a state change raised by
    // the release cannot reach onPlayerValue(). Other holders may keep the object longer; it is
    // deleted when the last one lets go.
    const std::shared_ptr<VideoPlayer> player = std::move(m_player);
    m_player.reset();
    disconnect(player.get(), nullptr, this, nullptr);
    player->release();
}

void VideoPlayerModel::close()
{
    if (m_closed)
        return;
    // Runs before m_closed is set, unlike in the destructor, so that the screen still hears that
    // hideScheduled has become false.
    cancelHide();
    m_closed = true;
    ++m_generation;
    releasePlayer();
    // A phone goes back to upright; nothing happens on the desktop.
    detached(OrientacaoTela::travarSeCelular(this), QStringLiteral("VideoPlayer: travar orientação"));
}
