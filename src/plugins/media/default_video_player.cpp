/*
 * Plays a local video file through one QMediaPlayer and turns the engine's many signals into a
 * single state snapshot. The five connected signals lead to publish(), which rebuilds m_state and
 * emits stateChanged(), so listeners read state() instead of signal arguments. open() sets the
 * source, waits for the back-end to settle and turns a failure into an exception; play() then
 * starts what was opened. After release() the engine is gone: open() and play() throw, while
 * pause(), seek() and setOutput() do nothing.
 */
#include "plugins/media/default_video_player.h"

#include "plugins/media/media_load_wait.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QMetaEnum>
#include <QUrl>

#include <stdexcept>

namespace {

std::runtime_error videoPlayerFailure(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

// The engine's text for its error, or the error's name when it gave none.
QString videoEngineError(const QMediaPlayer& player)
{
    const QString text = player.errorString().trimmed();
    if (!text.isEmpty())
        return text;
    if (player.error() != QMediaPlayer::NoError)
        return QString::fromLatin1(QMetaEnum::fromType<QMediaPlayer::Error>().valueToKey(player.error()));
    // open() and play() also ask for a text when the status is InvalidMedia but no error is set,
    // so the result must not be empty.
    return QStringLiteral("InvalidMedia");
}

} // namespace

DefaultVideoPlayer::DefaultVideoPlayer(QObject* parent)
    : VideoPlayer(parent)
    , m_player(new QMediaPlayer(this))
    , m_output(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::positionChanged, this, &DefaultVideoPlayer::publish);
    connect(m_player, &QMediaPlayer::durationChanged, this, &DefaultVideoPlayer::publish);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &DefaultVideoPlayer::publish);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &DefaultVideoPlayer::publish);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &DefaultVideoPlayer::publish);
}

DefaultVideoPlayer::~DefaultVideoPlayer()
{
    release();
}

// Takes its values from the player itself, which lets one slot serve signals with different
// arguments. It emits on every call, even when the new snapshot equals the old one.
void DefaultVideoPlayer::publish()
{
    if (!m_player)
        return;
    VideoPlayerState next;
    next.positionMs = std::max<qint64>(0, m_player->position());
    next.durationMs = std::max<qint64>(0, m_player->duration());
    next.completed = m_player->mediaStatus() == QMediaPlayer::EndOfMedia;
    // The end of the media takes precedence, so a snapshot never says both completed and playing,
    // whichever of the two signals arrives first.
    next.playing = !next.completed && m_player->playbackState() == QMediaPlayer::PlayingState;
    if (m_player->error() != QMediaPlayer::NoError)
        next.error = videoEngineError(*m_player);
    m_state = next;
    emit stateChanged();
}

void DefaultVideoPlayer::setOutput(QObject* output)
{
    if (m_player)
        m_player->setVideoOutput(output);
}

QCoro::Task<> DefaultVideoPlayer::open(QString path)
{
    if (!m_player)
        throw videoPlayerFailure(QStringLiteral("player descartado"));
    const QFileInfo file(path);
    if (!file.isFile() || file.size() <= 0)
        throw videoPlayerFailure(QStringLiteral("arquivo ausente ou vazio: ") + path);

    // The wait throws if release() deletes the player in the meantime, so the checks after it can
    // use this copy, whereas m_player may be null by then.
    QPointer<QMediaPlayer> player = m_player;
    player->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    // An unreadable file ends as InvalidMedia with an error.
    auto settling = waitUntilMediaSettled(player, kLoadLimit, QStringLiteral("tempo esgotado ao abrir ") + path);
    co_await settling;
    if (player->mediaStatus() == QMediaPlayer::InvalidMedia || player->error() != QMediaPlayer::NoError)
        throw videoPlayerFailure(videoEngineError(*player));
    // A file can load without an error and still hold nothing to play.
    if (!player->hasVideo() && !player->hasAudio())
        throw videoPlayerFailure(QStringLiteral("nenhuma faixa de vídeo ou áudio"));
}

QCoro::Task<> DefaultVideoPlayer::play()
{
    if (!m_player)
        throw videoPlayerFailure(QStringLiteral("player descartado"));
    if (m_player->mediaStatus() == QMediaPlayer::InvalidMedia || m_player->error() != QMediaPlayer::NoError)
        throw videoPlayerFailure(videoEngineError(*m_player));
    m_player->play();
    co_return;
}

QCoro::Task<> DefaultVideoPlayer::pause()
{
    if (m_player)
        m_player->pause();
    co_return;
}

QCoro::Task<> DefaultVideoPlayer::seek(qint64 positionMs)
{
    if (m_player)
        m_player->setPosition(std::max<qint64>(0, positionMs));
    co_return;
}

// Does nothing the second time, so the destructor can call it after an explicit release.
void DefaultVideoPlayer::release()
{
    if (QMediaPlayer* player = m_player.data()) {
        // Disconnecting comes first because stopping and clearing the source change the player's
        // state, and publish() would otherwise report that as news. m_state therefore keeps its
        // last values after the release.
        disconnect(player, nullptr, this, nullptr);
        player->stop();
        player->setVideoOutput(nullptr);
        player->setSource(QUrl());
        m_player = nullptr;
        delete player;
    }
}
