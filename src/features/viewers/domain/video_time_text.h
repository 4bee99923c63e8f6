#pragma once

#include <QString>

/// A video time for the player: "m:ss" under an hour (0:07, 12:34), "h:mm:ss" from one
/// hour on (1:02:03); whole seconds, truncated; a negative time counts as 0.
QString formatarTempoDeVideo(qint64 milliseconds);
