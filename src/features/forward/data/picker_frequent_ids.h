#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class AppDatabase;
class FrequentesApi;

/// How far back the user's own sends count for the local ranking.
inline constexpr qint64 kFrequentSendWindowMs = 90LL * 24 * 60 * 60 * 1000;

/// The frequent conversation ids the recipients sheet shows first: the server's list when
/// it has any element, else (with a user signed in) the ranking of the user's sends of the
/// last 90 days in the cache. Never fails: any failure gives the empty list.
QCoro::Task<QList<qint64>> pickerFrequentIds(std::shared_ptr<FrequentesApi> api, std::shared_ptr<AppDatabase> db,
                                               std::optional<QString> me, qint64 nowMs);
