#pragma once

#include "features/chat/data/signed_in_user.h"

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class AppDatabase;

/// Delivery receipts of the user's own messages. A receipt only ever raises a row's status
/// (never lowers it, never touches "failed"); a receipt for a row not written yet waits,
/// the strongest per id, until the row is (`applyPending`).
class ReceiptStatusWriter {
public:
    ReceiptStatusWriter(std::shared_ptr<AppDatabase> db, SignedInUser user);

    /// A receipt for one of the user's messages; `played` also marks a voice message played.
    QCoro::Task<> apply(qint64 messageId, QString status, bool played);
    /// The receipt that waited for this row, if any, lands now. Never fails.
    QCoro::Task<> applyPending(qint64 messageId);

    /// Drops every waiting receipt; later ones no longer wait.
    void dispose();

private:
    std::shared_ptr<AppDatabase> m_db;
    SignedInUser m_user;
    QHash<qint64, QString> m_pending;
    bool m_disposed = false;
};
