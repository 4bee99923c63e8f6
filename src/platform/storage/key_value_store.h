#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The platform's private key-value store for settings and the saved session. Keys and
// values are texts; a key never written, or deleted, reads as nothing. Failures of the
// store itself (the disk, permissions) are thrown as KeyValueStoreError.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};
