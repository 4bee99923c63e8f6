#pragma once

#include <QObject>

// Lets the owner of a request give it up. Cancelling is final; a request started with a
// token that is already cancelled fails at once without being sent.
class CancelToken : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isCancelled() const { return m_cancelled; }

    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        emit cancelled();
    }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};
