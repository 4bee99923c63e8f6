#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// What the driver promised, on disk before it counts: one line per event, appended,
// flushed and synced before the call returns, so a SIGKILL a moment later keeps it.
//
//   start <token> <nonce>   the driver is about to hand the message to the client
//   accepted <token>        the client took it: its row is committed in the cache
//
// A line cut short by a kill has no newline and is ignored when read.
class TrialJournal {
public:
    explicit TrialJournal(QString path);
    ~TrialJournal();
    TrialJournal(const TrialJournal&) = delete;
    TrialJournal& operator=(const TrialJournal&) = delete;

    /// False when the file could not be opened for appending.
    bool open();
    /// Appends one line and syncs it; false when the write or the sync failed.
    bool append(const QString& line);

    struct Contents {
        QHash<QString, QString> nonceByToken; // every started message
        QSet<QString> accepted;               // tokens accepted
        int cutLines = 0;                     // lines cut short by a kill
    };
    static Contents read(const QString& path);

private:
    QString m_path;
    int m_fd = -1;
};
