// Mentions, group-event lines and call-log lines of message bodies that other users wrote.

#include "fuzz_common.h"

#include "features/chat/domain/call_log_info.h"
#include "features/chat/domain/mentions.h"
#include "features/chat/domain/system_event_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startApp();
    if (size < 2)
        return 0;
    // The signed byte spreads the caret from -4736 to 4699, so it also falls before the start and
    // past the end of the text: 0xFF is -1 and gives -37.
    const qsizetype caret = static_cast<qsizetype>(static_cast<int8_t>(data[0])) * 37;
    const QString text = fuzz::text(data + 1, size - 1);

    if (const std::optional<MentionQuery> query = findMentionQuery(text, caret)) {
        FUZZ_CHECK(query->start >= 0 && query->start < text.size());
        FUZZ_CHECK(text.at(query->start) == QLatin1Char('@'));
    }

    // A map that resolves some of the tokens, by a prefix of each, to names with markup.
    const QStringList tokens = extractMentionTokens(text);
    MentionsMap mentions;
    QList<MentionCandidate> candidates;
    for (qsizetype i = 0; i < tokens.size() && i < 8; ++i) {
        // Keys are 1 to 6 characters long, varying with the token's position: a first byte of 4 at
        // i = 3 gives 1 + 7 % 6 = 2. Short keys let different tokens share one.
        const QString key = tokens.at(i).left(1 + (data[0] + i) % 6).toLower();
        mentions.insert(key, QStringLiteral("<b>") + tokens.at(i) + QStringLiteral("</b>"));
        candidates.append({key, tokens.at(i)});
        (void)isUserMentioned(text, key);
    }
    (void)resolveMentionDisplay(text, mentions);
    const QList<SegmentoMencao> runs = segmentarMencoes(text, mentions);
    for (qsizetype i = 0; i < runs.size(); ++i) {
        // A user name is present exactly on mention runs, which the dereference further down
        // relies on.
        FUZZ_CHECK(runs.at(i).isMention == runs.at(i).username.has_value());
        // Two plain runs may never be neighbours: text without a mention between must come as one
        // run, "ab" and not "a" then "b".
        if (i > 0)
            FUZZ_CHECK(runs.at(i).isMention || runs.at(i - 1).isMention);
        if (runs.at(i).isMention)
            FUZZ_CHECK(mentions.contains(*runs.at(i).username));
    }
    // The query is the start of the text itself, so it may hold spaces, an "@" or nothing at all.
    const QList<MentionCandidate> offered = filterMentionCandidates(candidates, text.left(12));
    FUZZ_CHECK(offered.size() <= 8);

    (void)systemEventLineFromText(text);
    (void)CallLogInfo::tryParseText(text);
    return 0;
}
