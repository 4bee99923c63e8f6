#pragma once

#include <QJsonObject>
#include <QString>

struct FakeServerState;

// What a fake chat server running as a program keeps on disk, so that it can be stopped and
// started again on the same port and go on where it was, as a real server keeps its
// database: the sessions (a signed-in client stays signed in), every stored message with
// the next id and the nonces already used, and the live channel's numbering with the latest
// events kept for replays. Accounts, contacts and the rest come from the seeding each start
// does alike. `extra` carries what other parts of the program keep beside it.

/// Writes the file whole, replacing the old one only once the new one is complete (a kill
/// in the middle leaves the old one). False when it could not be written.
bool saveFakeServerState(const FakeServerState& state, const QString& path, const QJsonObject& extra = {});

/// Replaces those parts of `state` with the file's. False (and `state` unchanged) when the
/// file is missing or not one this wrote; `extra` is then unchanged too.
bool loadFakeServerState(FakeServerState& state, const QString& path, QJsonObject* extra = nullptr);
