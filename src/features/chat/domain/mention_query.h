#pragma once

#include <QString>

/// Where a mention is being typed: the index of its "@" and the text typed after it.
struct MentionQuery {
    qsizetype start = 0;
    QString query;

    friend bool operator==(const MentionQuery&, const MentionQuery&) = default;
};
