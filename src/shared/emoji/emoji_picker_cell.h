#pragma once

#include <QString>
#include <QStringList>

/// One cell of the emoji picker's grid.
struct EmojiPickerCell {
    QString emoji;
    /// The catalogue's name; empty for an emoji it does not know.
    QString name;
    /// The skin-tone variants of a base emoji; empty otherwise.
    QStringList tones;

    bool operator==(const EmojiPickerCell&) const = default;
};
