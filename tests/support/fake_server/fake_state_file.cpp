/*
 * Turns the lasting parts of the server's state into one compact JSON object and back. Saving
 * gathers sessions, messages, nonces and live events with their counters, then commits them in one
 * step. Loading checks the version before it touches the state, then clears and refills the same
 * containers. Both sides must agree on the key names, so a field added to one needs its twin in
 * the other.
 */
#include "support/fake_server/fake_state_file.h"

#include "support/fake_server/fake_server_state.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

// Must be nonzero: an absent or unreadable version reads as 0 and has to differ from it.
constexpr int kStateFileVersion = 1;

} // namespace

bool saveFakeServerState(const FakeServerState& state, const QString& path, const QJsonObject& extra)
{
    QJsonObject sessions;
    // JSON keys are text while session tokens are bytes; Latin-1 maps each byte to one character,
    // so loading gets the same bytes back.
    for (auto it = state.auth.sessions.cbegin(); it != state.auth.sessions.cend(); ++it)
        sessions.insert(QString::fromLatin1(it.key()), it.value());
    QJsonArray messages;
    for (const QJsonObject& m : state.messages.messages)
        messages.append(m);
    QJsonObject nonces;
    for (auto it = state.messages.idByNonce.cbegin(); it != state.messages.idByNonce.cend(); ++it)
        nonces.insert(it.key(), it.value());
    QJsonArray events;
    for (const QJsonObject& e : state.ws.events)
        events.append(e);

    const QJsonObject root{
        {QStringLiteral("version"), kStateFileVersion},
        {QStringLiteral("sessions"), sessions},
        {QStringLiteral("next_session"), static_cast<qint64>(state.auth.nextSession)},
        {QStringLiteral("messages"), messages},
        {QStringLiteral("next_message_id"), state.messages.nextMessageId},
        {QStringLiteral("id_by_nonce"), nonces},
        {QStringLiteral("ws_last_seq"), state.ws.lastSeq},
        {QStringLiteral("ws_events"), events},
        {QStringLiteral("extra"), extra},
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write() needs no check here, because QSaveFile remembers a write error and
    // commit() then returns false.
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    return file.commit();
}

bool loadFakeServerState(FakeServerState& state, const QString& path, QJsonObject* extra)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Broken JSON gives an empty object, whose version reads as 0, so the next check refuses it
    // along with files of another version.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (root.value(QStringLiteral("version")).toInt() != kStateFileVersion)
        return false;

    // Nothing in `state` changes above this point, which is what keeps a refused file from leaving
    // it half replaced.
    state.auth.sessions.clear();
    const QJsonObject sessions = root.value(QStringLiteral("sessions")).toObject();
    for (auto it = sessions.constBegin(); it != sessions.constEnd(); ++it)
        state.auth.sessions.insert(it.key().toLatin1(), it.value().toString());
    // A missing counter starts at 1, as does the next message id below; the last event number
    // falls back to 0, since it is raised before use.
    state.auth.nextSession = static_cast<quint64>(root.value(QStringLiteral("next_session")).toInteger(1));

    state.messages.messages.clear();
    for (const QJsonValue& m : root.value(QStringLiteral("messages")).toArray())
        state.messages.messages.append(m.toObject());
    state.messages.nextMessageId = root.value(QStringLiteral("next_message_id")).toInteger(1);
    state.messages.idByNonce.clear();
    const QJsonObject nonces = root.value(QStringLiteral("id_by_nonce")).toObject();
    for (auto it = nonces.constBegin(); it != nonces.constEnd(); ++it)
        state.messages.idByNonce.insert(it.key(), it.value().toInteger());

    state.ws.lastSeq = root.value(QStringLiteral("ws_last_seq")).toInteger();
    state.ws.events.clear();
    for (const QJsonValue& e : root.value(QStringLiteral("ws_events")).toArray())
        state.ws.events.append(e.toObject());
    if (extra)
        *extra = root.value(QStringLiteral("extra")).toObject();
    return true;
}
