#pragma once

#include "data/session/session_phase.h"

#include <QObject>
#include <QString>

// The session as seen by data that belongs to one user (received contact requests, cached
// group and call-history reads, the push registration). It holds the phase and the signed-in
// user name and announces every change of either. Its provider feeds it from the session
// controller.
class SessionWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    SessionPhase phase() const { return m_phase; }
    /// The signed-in user name; empty unless the phase is Authenticated.
    const QString& username() const { return m_username; }

    /// Records the session; announces it when the phase or the user name differs.
    void set(SessionPhase phase, const QString& username = {});

signals:
    void changed();

private:
    SessionPhase m_phase = SessionPhase::Unknown;
    QString m_username;
};
