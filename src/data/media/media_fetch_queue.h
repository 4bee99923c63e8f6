#pragma once

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

/// Runs one fetch per item (by key) at a time: a request for an item whose fetch runs waits
/// for that fetch's answer, or its failure, instead of starting another. The key is free
/// again once the fetch has answered.
class MediaFetchQueue : public QObject {
public:
    using Result = std::optional<QString>;
    using Fetch = std::function<QCoro::Task<Result>()>;

    using QObject::QObject;

    /// Runs `fetch` under `key`, or joins the fetch already running under it. A fetch's
    /// failure reaches every caller that waited on it.
    QCoro::Task<Result> runOnce(QString key, Fetch fetch);

private:
    class Entry;

    QHash<QString, QFuture<Result>> m_running;
};
