#pragma once

#include "features/calls/domain/call.h"
#include "features/calls/domain/rtc_call_state.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

/// The rules of the in-call screen that need no screen: the status line, the main peer, the
/// participants the engine starts with, the roster, the recording notices' targets and the
/// contacts the invite sheet offers.
namespace CallScreenRules {

/// "mm:ss" below an hour ("04:07"), "h:mm:ss" from one hour ("1:02:09"); whole units,
/// truncated. A negative duration counts as zero.
QString formatCallDuration(qint64 seconds);

/// The status line: "Recusada"/"Encerrada" once ended, the duration while connected,
/// "Chamando…" for a ringing caller and "Conectando…" otherwise.
QString callStatusLabel(bool declined, qint64 elapsedSeconds, bool isCaller, RtcPhase phase, RtcCallState state);

/// The first participant that is not empty and not exactly `me`; else the caller; else "".
QString mainPeer(const Call& call, const QString& me);

/// Whom the engine starts with: the call's active participants when there are any, else its
/// participants, without empty names and without exactly `me`; when none remain, the main
/// peer alone (or nobody when that is empty).
QStringList startParticipants(const Call& call, const QString& me, const QString& peer);

/// The other participants shown: the call's active participants (else its participants)
/// without empty names and names equal to `me` ignoring case, then the engine's active
/// peers, then the invited users; exact duplicates dropped (names that differ only in case
/// stay separate), and every name whose lower-cased form is in `departed` removed.
QStringList roster(const Call& call, const QString& me, const QStringList& activePeers, const QStringList& invited,
                   const QSet<QString>& departed);

/// The recording notices' recipients: the participants the screen was opened with, in
/// order, without empty names and without exactly `me` (a name listed twice stays twice).
QStringList recordingTargets(const Call& call, const QString& me);

/// The invite sheet's candidates among `contactNames` (in their order): every name whose
/// lower-cased form is neither `me`, nor in the roster, nor a user with a remote stream.
QStringList inviteCandidates(const QStringList& contactNames, const QString& me, const QStringList& roster,
                             const QStringList& streamUsers);

/// The add control shows while fewer than five others are in the roster.
inline bool canAddParticipant(qsizetype rosterSize)
{
    return rosterSize < 5;
}

/// The recording notice sent to the other participants.
QString recordingNotice(bool recording);

} // namespace CallScreenRules
