#pragma once

#include <QString>

/// Another participant declined the call.
struct CallDecline {
    qint64 callId = 0;
    QString username;

    bool operator==(const CallDecline&) const = default;
};
