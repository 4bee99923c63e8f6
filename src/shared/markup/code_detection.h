#pragma once

#include "shared/markup/message_segment.h"

#include <QList>
#include <QString>
#include <QStringView>

// Code in chat messages: fenced blocks (three backticks, an optional language up to the
// line end, the body up to the next three backticks) and whole messages that look like
// code without fences (SQL, Visual Basic, PHP, C and C++, JavaScript, Python), with a guess
// of their language. Word boundaries and word characters are ASCII; white space is
// ECMAScript's. Every test runs in time linear in the text.

/// Whether the message is shown as code: a complete fence pair when it holds three
/// backticks, otherwise looksLikeUnfencedCode.
bool messageHasCode(QStringView text);

/// The message cut into text and code segments. Without three backticks: one segment, code
/// with the guessed language when it looks like code. Otherwise the fenced blocks become
/// code segments (body untrimmed, language trimmed) and the text around them, untrimmed,
/// plain segments unless blank. An unclosed fence leaves one plain segment.
QList<MessageSegment> parseMessageSegments(const QString& text);

/// Whether a whole unfenced message is code: SQL or a Visual Basic pair at any length,
/// otherwise a weighted score of code signs over at least 45 characters and two non-blank
/// lines.
bool looksLikeUnfencedCode(QStringView text);

/// Whether a text (trimmed, at least 10 characters) reads as an SQL statement.
bool looksLikeSqlQueryLine(QStringView text);

/// "sql", "vbnet", "php", "cpp", "javascript", "python", "go", or "" when none fits.
QString guessCodeLangFromPlainText(QStringView text);

/// A language name as the highlighter knows it: trimmed, lower-cased, common aliases
/// resolved ("js" is "javascript", "vb.net" is "vbnet"); "" for a blank name.
QString normalizeCodeLang(QStringView language);
