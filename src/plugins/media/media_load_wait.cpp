/*
 * Polls a QMediaPlayer until its status or error shows that loading is over, sleeping on a timer
 * between looks so that the event loop keeps running.
 */
#include "plugins/media/media_load_wait.h"

#include <QMediaPlayer>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <stdexcept>

namespace {

bool mediaLoadSettled(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::EndOfMedia:
    case QMediaPlayer::InvalidMedia:
        return true;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
        return false;
    }
    return false;
}

} // namespace

QCoro::Task<> waitUntilMediaSettled(QPointer<QMediaPlayer> player, std::chrono::milliseconds limit,
                                    QString timeoutText)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The guarded pointer is tested first on every round, since the player may have been deleted
    // during the sleep.
    while (player && !mediaLoadSettled(player->mediaStatus()) && player->error() == QMediaPlayer::NoError) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero())
            throw std::runtime_error(timeoutText.toStdString());
        QTimer pause;
        pause.setSingleShot(true);
        // Sleeps 40 ms, or less near the deadline: with 500 ms left it waits 40, with 15 ms left
        // it waits 15.
        pause.start(std::min(left, std::chrono::milliseconds(40)));
        co_await pause;
    }
    if (!player)
        throw std::runtime_error("player descartado");
}
