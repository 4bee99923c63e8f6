#pragma once

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>

class QMediaPlayer;

/// Waits until the media back-end has settled the source just given to `player`: loaded, or
/// failed with an error or as invalid media (the caller reads which). The back-end reads the
/// file on its own threads, so this polls on a short timer of its own rather than the
/// player's signal: the player may be released while this waits, and its signal would then
/// never come. Throws std::runtime_error with `timeoutText` when the back-end has not
/// answered within `limit`, and "player descartado" when the player was released.
QCoro::Task<> waitUntilMediaSettled(QPointer<QMediaPlayer> player, std::chrono::milliseconds limit,
                                    QString timeoutText);
