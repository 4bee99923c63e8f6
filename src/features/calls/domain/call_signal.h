#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

/// One signalling message of a call's peer connections, relayed by the server.
struct CallSignal {
    qint64 callId = 0;   // "chamada_id"
    QString sender;      // "de" (its text form); empty when absent or null
    QString kind;        // "tipo": "offer", "answer", "candidate" or "pronto"; empty when absent or null
    QJsonValue payload;  // "payload", as received
    qint64 signalId = 0; // "sinal_id"

    /// Integers are read from JSON numbers or numeric texts; anything else reads as 0.
    static CallSignal fromJson(const QJsonObject& json);
};
