#pragma once

#include "platform/notifications/desktop_notifier.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <stdexcept>

// A desktop notifier for tests: records what it is asked to show, can be told to fail,
// records what it is asked to close, and lets the test click a shown notification.
class RecordingDesktopNotifier final : public DesktopNotifier {
    Q_OBJECT
public:
    using DesktopNotifier::DesktopNotifier;

    void setUp(const QString& name, const QString& shortcutPolicy) override
    {
        Q_UNUSED(shortcutPolicy);
        appName = name;
    }

    QCoro::Task<> show(DesktopNotification notification) override
    {
        ++attempts;
        if (failure)
            throw std::runtime_error(failure->toStdString());
        shown << notification;
        co_return;
    }

    QCoro::Task<> close(QString payload) override
    {
        closed << payload;
        co_return;
    }

    /// Clicks the notification shown at `index` (the latest by default).
    void click(qsizetype index = -1)
    {
        const qsizetype at = index < 0 ? shown.size() - 1 : index;
        emit activated(shown.at(at).payload);
    }

    QString appName;
    QList<DesktopNotification> shown;
    /// The payloads asked to be closed, in order.
    QStringList closed;
    int attempts = 0;
    /// When set, every show fails with this text.
    std::optional<QString> failure;
};
