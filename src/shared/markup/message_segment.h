#pragma once

#include <QHashFunctions>
#include <QString>

/// One piece of a message cut at its code fences: plain text, or code (without its fences)
/// with the language written after the opening fence or guessed ("" when none).
struct MessageSegment {
    QString text;
    bool isCode = false;
    QString lang;

    friend bool operator==(const MessageSegment&, const MessageSegment&) = default;

    /// "Text: <text>", or "Code(<lang or auto>): <text>".
    QString toString() const;
};

size_t qHash(const MessageSegment& segment, size_t seed = 0);
