#pragma once

#include <QObject>
#include <QtGlobal>

// Numbers the sessions of this run. A new generation begins whenever a session begins or
// ends (a sign-in, the restore settling, the start of a sign-out, an expiry). Work stamped
// with an earlier generation (a request sent, a notification shown) belongs to a session
// that is over: its answer must not act on the current one.
class SessionGeneration : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    quint64 current() const { return m_current; }
    /// Begins the next generation and announces it.
    void advance()
    {
        ++m_current;
        emit advanced();
    }

signals:
    /// A generation began: what belonged to the one before is over.
    void advanced();

private:
    quint64 m_current = 0;
};
