#pragma once

#include <QObject>
#include <QString>

#include <any>
#include <memory>

class CacheWatchLink;

/// A live query over the cache. It delivers the query's complete result when it starts
/// and again after every write that changes that result; a write that leaves the result
/// as it was delivers nothing. Results arrive on the thread the watch lives in.
///
/// The subscriber owns the watch: destroying it ends the query. Read the result with the
/// typed subclass's `value()` when `changed` is emitted.
class CacheWatch : public QObject {
    Q_OBJECT
public:
    ~CacheWatch() override;

    /// True once the first result has arrived.
    bool hasValue() const { return m_hasValue; }

    /// The worker's end of this watch.
    std::shared_ptr<CacheWatchLink> link() const { return m_link; }

signals:
    /// A new result is available.
    void changed();
    /// The query failed; the last result stays.
    void failed(const QString& message);

protected:
    explicit CacheWatch(QObject* parent);
    virtual void takeValue(std::any&& value) = 0;

private:
    friend class CacheWatchLink;
    void deliver();

    std::shared_ptr<CacheWatchLink> m_link;
    bool m_hasValue = false;
};
