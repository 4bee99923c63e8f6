#pragma once

#include <QString>

/// The answer to issuing a bot token: shown once, never stored or logged.
struct CreatedBotToken {
    QString tokenOnce;
};
