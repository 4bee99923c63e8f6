#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

/// A call made once, in the next turn of the event loop of `context`'s thread, however
/// often it is asked for within this turn: the changes of one turn become one run. A call
/// asked for while `context` is being destroyed never runs.
class NextTurnCall {
public:
    NextTurnCall(QObject* context, std::function<void()> call)
        : m_context(context)
        , m_call(std::move(call))
    {
    }

    void request()
    {
        if (m_requested)
            return;
        m_requested = true;
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                m_requested = false;
                m_call();
            },
            Qt::QueuedConnection);
    }

private:
    QObject* m_context;
    std::function<void()> m_call;
    bool m_requested = false;
};
