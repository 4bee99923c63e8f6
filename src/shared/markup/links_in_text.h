#pragma once

#include "shared/markup/markup_run.h"
#include "shared/markup/trecho_de_texto.h"

#include <QList>
#include <QString>
#include <QStringView>

// Web and e-mail addresses in chat text. An address starts with "http://" or "https://"
// (any case) or with "www.", and runs to white space, "<", ">", a double quote or an
// apostrophe; an e-mail address is [A-Za-z0-9._%+-]+ "@" [A-Za-z0-9.-]+ "." and two or more
// letters. A run of ")", ",", ".", ";", "!", "?" and ":" at the end of an address is not
// part of the link.

/// The text cut into plain pieces and links, in order; the pieces' texts put together give
/// the text back. The empty text gives no pieces.
QList<TrechoDeTexto> dividirEmLinks(QStringView text);

/// The target of a found address: the text as typed for http and https, "https://" before
/// a "www." address, "mailto:" before an e-mail address.
QString linkTarget(QStringView address);

/// The runs with their links made link runs. A run whose text holds no link passes
/// unchanged (a mention stays a mention); a run that holds links is replaced by one run per
/// piece, each keeping the run's style; a link piece is underlined instead of struck through
/// and carries its target, and no piece keeps the run's mention.
QList<MarkupRun> withLinks(const QList<MarkupRun>& runs);
