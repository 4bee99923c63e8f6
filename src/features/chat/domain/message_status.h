#pragma once

#include <QString>
#include <QStringView>

/// Delivery state of a message. Stored and sent by its name (lower case).
enum class MessageStatus {
    queued,    // written while offline; waits in the outbox
    sending,   // being sent now
    sent,      // accepted by the server
    delivered, // delivered to the recipient
    read,      // read by the recipient
    failed,    // sending failed; can be retried or discarded
};

/// The stored name, for example "delivered".
QString messageStatusName(MessageStatus status);

/// "MessageStatus." followed by the name.
QString textForm(MessageStatus status);

/// The value of a stored name (the cache's reading, "queued" included); any other text
/// gives sent.
MessageStatus messageStatusFromName(QStringView name);

/// The server's reading: only "sending", "failed", "delivered" and "read" are recognised,
/// everything else ("queued" too) is sent.
MessageStatus messageStatusFromServer(QStringView name);
