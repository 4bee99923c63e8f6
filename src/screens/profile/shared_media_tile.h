#pragma once

#include <QString>

/// What one cell of a shared-media tab shows, its texts made safe to show.
struct SharedMediaTile {
    qint64 itemId = 0;
    QString title;
    QString message;
    QString detail;
    QString imageUrl;

    bool operator==(const SharedMediaTile&) const = default;
};
