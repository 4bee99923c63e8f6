#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// What the fake chat server's live channel "/ws" remembers.
struct FakeWsState {
    /// The "_seq" of the latest event pushed; the next one gets one more.
    qint64 lastSeq = 0;
    /// Every event pushed, numbered, oldest first.
    QList<QJsonObject> events;
    /// How many of the latest events a reconnecting client can still have replayed;
    /// older ones are gone, and such a client is told there is a gap. Below 0: all.
    int replayLimit = -1;
    /// Send "ws:ready" after each accepted handshake (and the replay).
    bool sendReady = true;
    /// Answer each ping with {"type": "pong"}.
    bool answerPings = true;

    /// Server-clock time (ms) of every handshake that reached the server, refused ones too.
    QList<qint64> handshakeTimesMs;
    /// Pings received, with the server-clock time (ms) of each.
    int pings = 0;
    QList<qint64> pingTimesMs;
    /// Every text or binary frame the clients sent.
    QList<QByteArray> framesReceived;
};
