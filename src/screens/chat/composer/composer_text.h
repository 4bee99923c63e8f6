#pragma once

#include <QString>

#include <optional>

// Text edits of the composer's field, as the field applies them: the new whole text and
// where the caret goes.
namespace ComposerText {

struct Edit {
    QString text;
    qsizetype caret = 0;

    friend bool operator==(const Edit&, const Edit&) = default;
};

/// Replaces the selection [start, end) (in either order) by `inserted` and puts the caret
/// after it; with a selection outside the text, appends at the end.
Edit insertAtCaret(const QString& text, qsizetype start, qsizetype end, const QString& inserted);

/// Completes the mention whose "@" is at `at`: the text from there up to the caret becomes
/// "@", the user name and one space, and the caret goes after that space. A caret outside
/// the text counts as its end. None when `at` no longer holds an "@" before the caret.
std::optional<Edit> completeMention(const QString& text, qsizetype at, qsizetype caret, const QString& username);

} // namespace ComposerText
