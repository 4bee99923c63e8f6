#pragma once

#include "features/forward/domain/forward_targets.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ApiClient;

/// What one forward of several messages came to.
struct ForwardOutcome {
    int forwarded = 0;
    int failures = 0;
    /// The reason of the first failure, when one was given or known.
    std::optional<QString> reason;

    /// The text the user reads afterwards (forwardResultMessage).
    QString summary() const;
};

/// Forwards each message to the targets, in the given order and one request at a time
/// (POST "/api/forward.php"). A reply whose body is a map with "success" true counts as
/// forwarded; any other reply or a failed exchange counts as a failure (logged, never
/// thrown), the first one's reason kept. Never fails.
QCoro::Task<ForwardOutcome> forwardMessages(std::shared_ptr<ApiClient> client, QList<qint64> messageIds,
                                            ForwardTargets targets);
