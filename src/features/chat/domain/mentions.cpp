#include "features/chat/domain/mentions.h"

#include "core/text/ecma_text.h"

#include <algorithm>

namespace {

struct TokenMatch {
    qsizetype at;  // index of the "@"
    qsizetype end; // one past the token's last code unit
    QStringView token(QStringView text) const { return text.mid(at + 1, end - at - 1); }
};

// The token pattern "@([^\s@]+)" with ECMAScript's white space, as a plain scan: no regular
// expression engine is involved, so lone surrogates in the text cannot make a match fail.
QList<TokenMatch> findTokens(QStringView text)
{
    QList<TokenMatch> out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (text[i] != u'@') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && text[j] != u'@' && !EcmaText::isWhiteSpace(text[j].unicode()))
            ++j;
        if (j > i + 1) {
            out.append({i, j});
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

bool isUsernameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || u == u'_';
}

// True when the lower-cased token names the user: it is the name, or the name followed by a
// character that cannot continue a username.
bool namesUser(QStringView lowerToken, QStringView lowerName)
{
    if (!lowerToken.startsWith(lowerName))
        return false;
    return lowerToken.size() == lowerName.size() || !isUsernameChar(lowerToken[lowerName.size()]);
}

// The longest key of the map that the lower-cased token starts with and that ends the token
// or is followed by a character that cannot continue a username.
std::optional<QString> resolveKey(const QString& lowerToken, const MentionsMap& mentions)
{
    for (qsizetype len = lowerToken.size(); len >= 1; --len) {
        if (len < lowerToken.size() && isUsernameChar(lowerToken[len]))
            continue;
        const QString candidate = lowerToken.left(len);
        if (mentions.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}

// How many code units of the token, as written, the first lowerLength units of its
// lower-cased form come from. Lower-casing can lengthen a character (U+0130 becomes two
// units), so the key's length is not always a length in the original text.
qsizetype writtenLength(QStringView token, const QString& lowerToken, qsizetype lowerLength)
{
    if (lowerToken.size() == token.size())
        return lowerLength;
    qsizetype written = 0;
    qsizetype lowered = 0;
    while (written < token.size() && lowered < lowerLength) {
        const qsizetype width =
            token[written].isHighSurrogate() && written + 1 < token.size() && token[written + 1].isLowSurrogate() ? 2 : 1;
        lowered += EcmaText::toLowerCase(token.mid(written, width)).size();
        written += width;
    }
    return written;
}

struct Resolved {
    QString key;
    qsizetype writtenKeyLength;
};

std::optional<Resolved> resolve(QStringView token, const MentionsMap& mentions)
{
    const QString lower = EcmaText::toLowerCase(token);
    std::optional<QString> key = resolveKey(lower, mentions);
    if (!key)
        return std::nullopt;
    const qsizetype written = writtenLength(token, lower, key->size());
    return Resolved{std::move(*key), written};
}

bool isQueryBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\t' || u == u'\n' || u == u'\r' || u == u' ' || u == 0x00A0;
}

} // namespace

std::optional<MentionQuery> findMentionQuery(QStringView text, qsizetype caret)
{
    if (text.isEmpty())
        return std::nullopt;
    const QStringView prefix = text.left(std::clamp<qsizetype>(caret, 0, text.size()));
    const qsizetype at = prefix.lastIndexOf(u'@');
    if (at < 0)
        return std::nullopt;
    if (at > 0 && !isQueryBreak(prefix[at - 1]))
        return std::nullopt;
    const QStringView query = prefix.mid(at + 1);
    if (std::any_of(query.begin(), query.end(), isQueryBreak))
        return std::nullopt;
    return MentionQuery{at, query.toString()};
}

QList<MentionCandidate> filterMentionCandidates(const QList<MentionCandidate>& candidates, QStringView query)
{
    const QString q = EcmaText::toLowerCase(EcmaText::trim(query));

    struct Entry {
        const MentionCandidate* candidate;
        QString username;
        QString displayName;
        bool usernamePrefix;
        bool displayPrefix;
        qsizetype position;
    };
    QList<Entry> kept;
    kept.reserve(candidates.size());
    for (const MentionCandidate& c : candidates) {
        Entry e{&c, EcmaText::toLowerCase(c.username), EcmaText::toLowerCase(c.displayName), false, false, 9999};
        if (!q.isEmpty()) {
            const qsizetype inUsername = e.username.indexOf(q);
            const qsizetype inDisplay = e.displayName.indexOf(q);
            if (inUsername < 0 && inDisplay < 0)
                continue;
            e.usernamePrefix = inUsername == 0;
            e.displayPrefix = inDisplay == 0;
            e.position = std::min(inUsername < 0 ? 9999 : inUsername, inDisplay < 0 ? 9999 : inDisplay);
        }
        kept.append(std::move(e));
    }

    const bool ranked = !q.isEmpty();
    std::stable_sort(kept.begin(), kept.end(), [ranked](const Entry& a, const Entry& b) {
        if (ranked) {
            const bool aPrefix = a.usernamePrefix || a.displayPrefix;
            const bool bPrefix = b.usernamePrefix || b.displayPrefix;
            if (aPrefix != bPrefix)
                return aPrefix;
            if (a.usernamePrefix != b.usernamePrefix)
                return a.usernamePrefix;
            if (a.displayPrefix != b.displayPrefix)
                return a.displayPrefix;
            if (a.position != b.position)
                return a.position < b.position;
        }
        if (const int byName = a.displayName.compare(b.displayName); byName != 0)
            return byName < 0;
        return a.username.compare(b.username) < 0;
    });

    QList<MentionCandidate> out;
    for (qsizetype i = 0; i < kept.size() && i < 8; ++i)
        out.append(*kept[i].candidate);
    return out;
}

QStringList extractMentionTokens(QStringView text)
{
    QStringList out;
    if (!text.contains(u'@'))
        return out;
    for (const TokenMatch& m : findTokens(text))
        out.append(m.token(text).toString());
    return out;
}

bool isUserMentioned(QStringView text, QStringView username)
{
    const QString u = EcmaText::toLowerCase(EcmaText::trim(username));
    if (u.isEmpty() || !text.contains(u'@'))
        return false;
    for (const TokenMatch& m : findTokens(text))
        if (namesUser(EcmaText::toLowerCase(m.token(text)), u))
            return true;
    return false;
}

QString resolveMentionDisplay(const QString& text, const MentionsMap& mentions)
{
    if (text.isEmpty() || mentions.isEmpty() || !text.contains(u'@'))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype p = 0;
    for (const TokenMatch& m : findTokens(text)) {
        const QStringView token = m.token(text);
        const std::optional<Resolved> r = resolve(token, mentions);
        if (!r)
            continue;
        out.append(QStringView(text).mid(p, m.at - p));
        out.append(u'@');
        out.append(mentions.value(r->key));
        out.append(token.mid(r->writtenKeyLength));
        p = m.end;
    }
    out.append(QStringView(text).mid(p));
    return out;
}

QList<SegmentoMencao> segmentarMencoes(const QString& text, const MentionsMap& mentions)
{
    QList<SegmentoMencao> out;
    if (text.isEmpty())
        return out;
    if (mentions.isEmpty() || !text.contains(u'@')) {
        out.append({text, false, std::nullopt});
        return out;
    }
    const auto addPlain = [&out](QStringView piece) {
        if (piece.isEmpty())
            return;
        if (!out.isEmpty() && !out.last().isMention)
            out.last().text.append(piece);
        else
            out.append({piece.toString(), false, std::nullopt});
    };
    qsizetype p = 0;
    for (const TokenMatch& m : findTokens(text)) {
        const std::optional<Resolved> r = resolve(m.token(text), mentions);
        if (!r)
            continue;
        addPlain(QStringView(text).mid(p, m.at - p));
        out.append({mentions.value(r->key), true, r->key});
        p = m.at + 1 + r->writtenKeyLength;
    }
    addPlain(QStringView(text).mid(p));
    return out;
}
