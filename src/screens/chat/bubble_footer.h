#pragma once

#include "features/chat/domain/message.h"
#include "tick_status.h"

#include <QDateTime>
#include <QString>

/// What the footer of a bubble shows, left to right: the favourite star, "editada", the time
/// and, on own messages only, the delivery label. A failed own message whose bubble can
/// resend it shows the label as a tappable group with a refresh icon instead.
struct BubbleFooter {
    enum class Delivery {
        none,  // other people's messages
        label, // the delivery word
        retry, // the failed word with a refresh icon, tappable
    };

    bool star = false;
    bool edited = false;
    QString time;
    Delivery delivery = Delivery::none;
    TickStatus tick = TickStatus::sent;

    /// The footer of `message`; `canRetry` is whether the bubble was given a way to resend.
    static BubbleFooter of(const Message& message, bool isMine, bool canRetry);

    /// The time as the footer writes it: local time, 24-hour "HH:mm"; empty for no time.
    static QString timeText(const QDateTime& timestamp);
};
