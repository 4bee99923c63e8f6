#pragma once

#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

/// One chosen sound.
struct RingtoneChoice {
    /// The platform's address of the sound.
    QString uri;
    /// The name to show.
    QString title;

    /// {"uri": uri, "title": title}, in this order.
    OrderedJsonMembers toJson() const;
    /// Each value's text form; an absent key gives the empty text.
    static RingtoneChoice fromJson(const QJsonObject& json);

    friend bool operator==(const RingtoneChoice&, const RingtoneChoice&) = default;
};
