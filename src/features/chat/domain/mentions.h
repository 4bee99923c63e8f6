#pragma once

#include "features/chat/domain/mention_candidate.h"
#include "features/chat/domain/mention_query.h"
#include "features/chat/domain/segmento_mencao.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Mentions: "@" followed by a username. A token is "@" and the longest following run of
// characters that are neither "@" nor white space; tokens are found left to right and may
// start inside a word (an address's part after "@" is a token too).

/// Maps a lower-cased username to the name shown for it.
using MentionsMap = QHash<QString, QString>;

/// The mention being typed before the caret (clamped to the text), or nothing. The "@" must
/// start the text or follow a tab, line feed, carriage return, space or no-break space, and
/// none of those may follow it before the caret.
std::optional<MentionQuery> findMentionQuery(QStringView text, qsizetype caret);

/// At most 8 candidates matching the query (trimmed, lower-cased) in the username or the
/// display name: prefix matches first (username before display name), then by match
/// position, then by lower-cased display name and username. A blank query keeps all.
QList<MentionCandidate> filterMentionCandidates(const QList<MentionCandidate>& candidates, QStringView query);

/// The tokens of the text (the parts after "@"), in order.
QStringList extractMentionTokens(QStringView text);

/// True when a token, lower-cased, is the username (trimmed, lower-cased) or starts with it
/// and goes on with a character other than 0-9, a-z and "_".
bool isUserMentioned(QStringView text, QStringView username);

/// The text with every token that resolves against the map shown as "@", the mapped name
/// and the rest of the token (punctuation after the username stays as written).
QString resolveMentionDisplay(const QString& text, const MentionsMap& mentions);

/// The text split into plain runs and mention runs; unresolved tokens stay plain and two
/// plain runs never stand next to each other.
QList<SegmentoMencao> segmentarMencoes(const QString& text, const MentionsMap& mentions);
