/*
 * Works out which targets the sheet shows as frequent. The ids come from the server's elements or
 * from the user's own send counts, and dividirEmSecoes then splits the targets by them. An id
 * without a matching target is passed over, so the frequent section can be shorter than the id
 * list.
 */
#include "features/forward/domain/frequentes.h"

#include "core/conversation/dm_conversation_id.h"
#include "core/json/json_read.h"
#include "core/text/ecma_text.h"

#include <QHash>

#include <algorithm>

QList<qint64> idsFrequentesDaResposta(const QList<QJsonObject>& frequentes)
{
    QList<qint64> ids;
    for (const QJsonObject& element : frequentes) {
        // The limit counts ids gathered, not elements read, so a skipped element does not use up a
        // place.
        if (ids.size() >= kMaxFrequentIds)
            break;
        const QJsonValue raw = element.value(QStringLiteral("conversation_id"));
        const QString text = JsonRead::text(raw).value_or(QStringLiteral("0"));
        const qint64 id = JsonRead::parseDecimal(text).value_or(0);
        // An absent, unreadable, zero or negative id all fail this test and lead to the peer.
        if (id >= 1) {
            ids.append(id);
            continue;
        }
        const QString peer = EcmaText::trim(JsonRead::textOrEmpty(element.value(QStringLiteral("peer"))));
        if (!peer.isEmpty())
            ids.append(dmConversationId(peer));
    }
    return ids;
}

QList<qint64> rankearFrequentes(QList<Uso> usos)
{
    // usos is a copy, so filtering and sorting leave the caller's list alone.
    usos.removeIf([](const Uso& u) { return u.envios <= 0; });
    // Sends of 5, 5 and 8, last made at 100, 200 and 50, rank third, second, first. Full ties keep
    // their incoming order.
    std::stable_sort(usos.begin(), usos.end(), [](const Uso& a, const Uso& b) {
        if (a.envios != b.envios)
            return a.envios > b.envios;
        return a.ultimoEnvioMs > b.ultimoEnvioMs;
    });
    QList<qint64> ids;
    for (const Uso& u : usos) {
        if (ids.size() >= kMaxFrequentIds)
            break;
        ids.append(u.conversationId);
    }
    return ids;
}

SecoesDeDestinos dividirEmSecoes(const QList<DestinoOrdenavel>& destinos, const QList<qint64>& frequentes)
{
    QHash<qint64, qsizetype> position;
    // insert overwrites an earlier position: ids 7, 3, 7 place 7 at 2 and 3 at 1, so 3 comes
    // first.
    for (qsizetype i = 0; i < frequentes.size(); ++i)
        position.insert(frequentes[i], i);
    SecoesDeDestinos secoes;
    for (const DestinoOrdenavel& d : destinos)
        (position.contains(d.conversationId) ? secoes.frequentes : secoes.demais).append(d);
    // Each target here was found in position, so value() never falls back to its default of 0.
    // Targets sharing an id keep their given order.
    std::stable_sort(secoes.frequentes.begin(), secoes.frequentes.end(),
                     [&](const DestinoOrdenavel& a, const DestinoOrdenavel& b) {
                         return position.value(a.conversationId) < position.value(b.conversationId);
                     });
    // An unknown time is 0, so those targets sink below the ones with a known later time and keep
    // their given order among themselves.
    std::stable_sort(secoes.demais.begin(), secoes.demais.end(),
                     [](const DestinoOrdenavel& a, const DestinoOrdenavel& b) { return a.ultimaAtividadeMs > b.ultimaAtividadeMs; });
    return secoes;
}
