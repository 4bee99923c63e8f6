#pragma once

#include <QString>

/// What one button of a message's integration buttons shows.
struct IntegrationButtonTile {
    /// The button's id, made unique within the list.
    QString key;
    QString buttonId;
    /// Made safe to show; an answered reply ends in " ✓".
    QString text;
    bool isLink = false;
    bool answered = false;
    bool pending = false;

    bool operator==(const IntegrationButtonTile&) const = default;
};
