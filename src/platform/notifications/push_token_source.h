#pragma once

#include <QObject>
#include <QString>

#include <optional>

/// The device's push token, as the push-messaging service hands it out: the current value
/// (none until there is one), each new token announced by `tokenChanged`, and `finished`
/// when no further token will come.
class PushTokenSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<QString> token() const = 0;
    virtual bool isFinished() const = 0;

signals:
    void tokenChanged();
    void finished();
};
