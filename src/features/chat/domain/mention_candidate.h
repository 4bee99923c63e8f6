#pragma once

#include <QHashFunctions>
#include <QString>

/// One completion offered while a mention is typed.
struct MentionCandidate {
    QString username;
    QString displayName;

    friend bool operator==(const MentionCandidate&, const MentionCandidate&) = default;
};

inline size_t qHash(const MentionCandidate& c, size_t seed = 0)
{
    return qHashMulti(seed, c.username, c.displayName);
}
