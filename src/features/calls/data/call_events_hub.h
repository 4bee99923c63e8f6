#pragma once

#include "core/providers/provider_container.h"

#include <QObject>
#include <QString>

/// The call events the call screens follow, handed on by the application from the live
/// channel's router: a call ended, a ringing call was answered or declined on another
/// device, another participant declined a call.
class CallEventsHub : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void callEnded(qint64 callId);
    void ringDismissed(qint64 callId);
    void callDeclined(qint64 callId, const QString& username);
};

/// The one hub of the application.
extern const Provider<CallEventsHub> callEventsHubProvider;
