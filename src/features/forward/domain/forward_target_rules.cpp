/*
 * Holds the recipients sheet's rules for what to open after a forward, what a search matches and
 * who is hidden. They normalise names themselves, so callers can pass raw text.
 */
#include "features/forward/domain/forward_target_rules.h"

#include "core/conversation/dm_conversation_id.h"
#include "core/text/ecma_text.h"

std::optional<qint64> conversaAposEncaminhar(const ForwardTargets& targets)
{
    // People win over groups: receivers " " and "ana" with group 7 open ana's direct conversation.
    // Groups count only when every receiver is blank.
    for (const QString& receiver : targets.receivers) {
        const QString name = EcmaText::trim(receiver);
        if (!name.isEmpty())
            return dmConversationId(name);
    }
    for (qint64 id : targets.conversationIds)
        if (id > 0)
            return id;
    return std::nullopt;
}

bool forwardTargetMatches(const QString& search, const QString& label, const std::optional<QString>& username)
{
    QString q = EcmaText::toLowerCase(EcmaText::trim(search));
    qsizetype at = 0;
    while (at < q.size() && q[at] == u'@')
        ++at;
    // " @@Ana" becomes "ana", and a lone "@" becomes empty and so matches everyone.
    q = q.mid(at);
    if (q.isEmpty())
        return true;
    QString haystack = label;
    if (username && !username->isEmpty())
        haystack += QLatin1Char(' ') + *username;
    return EcmaText::toLowerCase(haystack).contains(q);
}

bool destinoOculto(const QString& username, const QSet<QString>& hidden)
{
    const QString name = EcmaText::toLowerCase(EcmaText::trim(username));
    if (name.isEmpty() || hidden.isEmpty())
        return false;
    // The hidden names are stored as given, so each is normalised here; a plain set lookup would
    // miss "Ana" for "ana".
    for (const QString& h : hidden)
        if (EcmaText::toLowerCase(EcmaText::trim(h)) == name)
            return true;
    return false;
}
