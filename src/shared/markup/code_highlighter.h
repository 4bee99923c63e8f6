#pragma once

#include "shared/markup/code_token.h"

#include <QList>
#include <QStringView>

/// Whether the highlighter knows a language id (as normalizeCodeLang gives it).
bool codeHighlighterKnows(QStringView languageId);

/// The highlighted stretches of code, in order and not overlapping; none for a language the
/// highlighter does not know. One pass over the code: every character is read a bounded
/// number of times, whatever the code holds (unclosed strings and comments run to the
/// line or the code's end).
QList<CodeToken> highlightCode(QStringView code, QStringView languageId);
