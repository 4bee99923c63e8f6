#pragma once

#include <QObject>

/// Turns a change signal of another object into the router's refresh notification.
/// It holds its one subscription for as long as it lives.
class RouterRefreshStream : public QObject {
    Q_OBJECT
public:
    template <typename Sender, typename Signal>
    RouterRefreshStream(Sender* sender, Signal signal, QObject* parent = nullptr)
        : QObject(parent)
    {
        m_subscription = connect(sender, signal, this, &RouterRefreshStream::refreshRequested);
    }
    ~RouterRefreshStream() override { disconnect(m_subscription); }

signals:
    void refreshRequested();

private:
    QMetaObject::Connection m_subscription;
};
