#pragma once

#include "core/async/next_turn_call.h"
#include "core/providers/provider_container.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <functional>

/// How a contacts view-model follows its providers: `follow` runs at `start` and again,
/// once per event-loop turn, after the container invalidates any of the providers named.
/// The connections a run keeps are dropped before the next run and when this object goes;
/// a view-model declares it last, so that nothing it followed reaches the view-model while
/// its other members are destroyed.
class ContactsFollow : public QObject {
    Q_OBJECT
public:
    explicit ContactsFollow(std::function<void()> follow, QObject* parent = nullptr);
    ~ContactsFollow() override;

    /// Runs `follow` now and after every invalidation of one of `keys`.
    void start(ProviderContainer& container, const QStringList& keys);
    /// Keeps a connection the current run made.
    void keep(QMetaObject::Connection connection) { m_kept << connection; }

private:
    void run();
    void drop();

    std::function<void()> m_follow;
    QList<QMetaObject::Connection> m_kept;
    NextTurnCall m_rerun{this, [this] { run(); }};
};
