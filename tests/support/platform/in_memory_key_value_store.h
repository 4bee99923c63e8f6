#pragma once

#include "platform/storage/key_value_store.h"
#include "platform/storage/key_value_store_error.h"

#include <QMap>

// A key-value store in memory. Reads and writes can be made to fail, to check what the
// callers do when the store does.
class InMemoryKeyValueStore final : public KeyValueStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        if (failReads)
            throw KeyValueStoreError(QStringLiteral("read failed"));
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        ++writes;
        if (failWrites)
            throw KeyValueStoreError(QStringLiteral("write failed"));
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        ++writes;
        if (failWrites)
            throw KeyValueStoreError(QStringLiteral("write failed"));
        values.remove(key);
        co_return;
    }

    QMap<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    int reads = 0;
    int writes = 0;
};
