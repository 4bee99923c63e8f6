#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

/// A name the user gave another user on this device. Records are not compared by value:
/// each save makes a new one.
struct ContactNickname {
    QString nickname;
    bool showInLists = false;

    /// The trimmed nickname when it is not empty and showInLists is set; it replaces the
    /// server's name of that user in lists, tiles and call screens.
    std::optional<QString> displayOverride() const;

    /// {"nickname": text, "show_in_lists": boolean}
    QJsonObject toJson() const;
};
