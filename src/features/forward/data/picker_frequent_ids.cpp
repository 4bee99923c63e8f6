/*
 * Picks the frequent ids from the server's list or, when that is empty, from a ranking of local
 * sends. Since listar turns a failed exchange into an empty list, a lost connection also leads to
 * the local ranking.
 */
#include "features/forward/data/picker_frequent_ids.h"

#include "data/local/app_database.h"
#include "features/forward/data/frequentes_api.h"
#include "features/forward/domain/frequentes.h"

QCoro::Task<QList<qint64>> pickerFrequentIds(std::shared_ptr<FrequentesApi> api, std::shared_ptr<AppDatabase> db,
                                               std::optional<QString> me, qint64 nowMs)
{
    QList<qint64> ids;
    try {
        QCoro::Task<QList<QJsonObject>> listing = api->listar();
        const QList<QJsonObject> fromServer = co_await std::move(listing);
        // The test looks at the elements, not at the ids they yield: a list with no usable id
        // gives an empty result without asking the cache.
        if (!fromServer.isEmpty()) {
            ids = idsFrequentesDaResposta(fromServer);
        } else if (me && !me->isEmpty()) {
            QCoro::Task<QList<ConversationSendCount>> counting = db->contagemDeEnviosPorConversa(nowMs - kFrequentSendWindowMs, *me);
            const QList<Uso> usos = co_await std::move(counting);
            ids = rankearFrequentes(usos);
        }
    } catch (...) {
        ids.clear();
    }
    co_return ids;
}
