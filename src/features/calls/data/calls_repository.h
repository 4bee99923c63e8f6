#pragma once

#include "core/result/result.h"
#include "features/calls/domain/call.h"
#include "features/calls/domain/call_history_entry.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class CallsApi;

/// The calls API as Results, with the in-memory recording flags of calls.
///
/// An AppException becomes an Err with its message (a warning "<tag> failed: <message>" is
/// logged); any other failure (a call object with a value of the wrong kind) an Err
/// "Falha inesperada." (an error "<tag> unexpected" is logged).
class CallsRepository : public std::enable_shared_from_this<CallsRepository> {
public:
    explicit CallsRepository(std::shared_ptr<CallsApi> api);

    QCoro::Task<Result<Call>> ring(qint64 conversationId, CallKind kind, std::optional<QString> peer);
    QCoro::Task<Result<Call>> answer(qint64 callId);
    QCoro::Task<Result<void>> decline(qint64 callId);
    QCoro::Task<Result<void>> leave(qint64 callId);
    QCoro::Task<Result<Call>> invite(qint64 callId, QString username);
    QCoro::Task<Result<QList<CallHistoryEntry>>> fetchHistory(std::optional<QString> contact);

    /// Remembers whether the user is recording the call.
    QCoro::Task<> setRecording(qint64 callId, bool recording);
    /// The remembered flag; false when none was set.
    bool isRecording(qint64 callId) const { return m_recording.value(callId, false); }

    CallsApi& api() const { return *m_api; }

private:
    template <typename T>
    static QCoro::Task<Result<T>> guarded(QString tag, QCoro::Task<T> call);

    std::shared_ptr<CallsApi> m_api;
    QHash<qint64, bool> m_recording;
};
