#pragma once

#include "shared/markup/code_token.h"
#include "shared/markup/markup_run.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The one producer of Qt rich text in the client. Every character of the input is escaped,
// so text that looks like HTML shows as written and can load nothing; only the tags written
// here give it style.

/// How link and mention runs look.
struct MarkupRichTextStyle {
    QColor linkColor;
    QColor mentionColor;
    bool mentionsTappable = false;
};

/// Rich text for chat runs, white space kept as written. A link run, and a mention run when
/// mentions are tappable, is an anchor whose address is markupRunAnchor(index of the run);
/// nothing of the run's text or target reaches the address.
QString markupRunsToRichText(const QList<MarkupRun>& runs, const MarkupRichTextStyle& style);

/// The anchor address of the run at `index`, and back; nothing for any other address.
QString markupRunAnchor(qsizetype index);
std::optional<qsizetype> markupRunIndexOfAnchor(QStringView anchor);

/// Rich text for a block of code in the always-dark code palette, lines kept, tabs shown as
/// eight spaces.
QString codeToRichText(QStringView code, const QList<CodeToken>& tokens);

/// The colours of the code palette.
QColor codeBackgroundColor();
QColor codeTextColor();
QColor codeTokenColor(CodeTokenKind kind);
