#pragma once

#include <QString>
#include <QtGlobal>

/// What the root component needs of a ringing call to open its screen.
struct IncomingCall {
    qint64 id = 0;
    bool ended = false;
    bool video = false;
    QString caller;     // the initiator's user name; empty when none
    QString callerName; // the initiator's display name, else the user name; empty when none
    QString invitedBy;  // who invited this user into the call; empty when none
};
