#pragma once

#include "shared/markup/markup_run.h"

#include <QList>
#include <QStringView>

/// The styled runs of a chat text with its light markup: *bold*, _italic_, ~strike~ and
/// `code` (one or three backticks). A sign opens only at the start of the text or after a
/// character that is neither an ASCII word character nor the same sign; the content starts
/// and ends with a character that is neither white space nor the sign, holds no further copy
/// of the sign and may span lines; the closing sign is not followed by a word character. Code
/// is cut out first and never parsed further. The flags are independent switches, so markup
/// nests in any order ("_*a*_"). A text without any of the four signs gives one plain run;
/// the empty text gives none. Every match runs in time linear in the text.
QList<MarkupRun> buildVortelSpans(QStringView text);
