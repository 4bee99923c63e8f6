#pragma once

#include <QString>
#include <QStringList>

class QQuickItem;

// How the text views of a loaded view show a text that looks like markup. A view that
// takes its text as rich text (stated, or Qt's automatic format guessing it) draws the
// tags and loads pictures; a plain one shows every character.
namespace LiteralText {

/// The text views at or below `root` (through the visual tree, so a list's delegates and
/// a control's own label count) whose text contains `needle`, described as
/// "<objectName or class>", split by how they read it.
struct Found {
    QStringList plain;  // shown literally
    QStringList markup; // read as rich text
};

Found viewsShowing(QQuickItem* root, const QString& needle);

} // namespace LiteralText
