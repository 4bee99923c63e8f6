#pragma once

#include "support/platform/in_memory_key_value_store.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

// An in-memory store whose reads wait until the test opens the gate, for a step that must
// be caught while it waits on the store. `reads` counts the reads begun, waiting or not.
class GatedKeyValueStore final : public KeyValueStore {
public:
    GatedKeyValueStore() { m_opening.start(); }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        auto opened = qCoro(m_opened).waitForFinished();
        co_await std::move(opened);
        auto reading = inner.read(key);
        co_return co_await std::move(reading);
    }
    QCoro::Task<void> write(QString key, QString value) override { return inner.write(key, value); }
    QCoro::Task<void> remove(QString key) override { return inner.remove(key); }

    /// Lets the waiting reads on (at the event loop's next turn), and every later read
    /// through at once.
    void open() { m_opening.finish(); }

    InMemoryKeyValueStore inner;
    int reads = 0;

private:
    QPromise<void> m_opening;
    QFuture<void> m_opened = m_opening.future();
};
