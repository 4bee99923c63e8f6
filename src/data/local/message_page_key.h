#pragma once

#include <QtGlobal>

/// The position of a message in a conversation's history: histories are ordered by
/// timestamp, then id, and pages are read before or after such a key (never by offset).
struct MessagePageKey {
    qint64 timestamp = 0;
    qint64 id = 0;

    friend bool operator==(const MessagePageKey&, const MessagePageKey&) = default;
};
