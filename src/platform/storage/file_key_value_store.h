#pragma once

#include "platform/storage/key_value_store.h"

#include <QJsonObject>
#include <QThreadPool>

// The Linux store: one JSON object in a file that only its owner may read (folder 0700,
// file 0600). Every change rewrites the file atomically (a new file renamed over the old
// one), so a failed or interrupted write leaves the previous contents whole. The disk work
// runs on a worker thread, one operation at a time in call order; instances that share a
// file (the background worker's) never lose each other's keys.
//
// A file that cannot be parsed reads as empty; the next write keeps its bytes aside as
// "<file>.corrupt" before starting a new one.
class FileKeyValueStore final : public KeyValueStore {
public:
    explicit FileKeyValueStore(QString filePath);
    ~FileKeyValueStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    const QString& filePath() const { return m_filePath; }

private:
    QJsonObject load(bool* corrupt) const;
    void update(const QString& key, const std::optional<QString>& value) const;

    QString m_filePath;
    QThreadPool m_worker;
};
