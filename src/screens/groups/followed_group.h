#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/groups/domain/group.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class FollowedAsyncValue;

/// A group screen's hold on one group: it leases `groupProvider` of the conversation id,
/// follows every reload, and keeps the group read last while a reload runs; a failed load
/// drops it. A load found failed when the hold starts is tried again at once.
class FollowedGroup : public QObject {
    Q_OBJECT
public:
    explicit FollowedGroup(QObject* parent = nullptr);
    ~FollowedGroup() override;

    /// Follows the group of this conversation from now on; the group followed so far (and
    /// what was read of it) is let go.
    void follow(ProviderContainer& container, qint64 conversationId);

    /// The group read last; null before the first load, after a failed one and before
    /// `follow`.
    const Group* group() const { return m_group ? &*m_group : nullptr; }
    /// True while the group loads with none to show yet.
    bool isLoading() const;
    /// The failure's text form ("Bad state: <message>"), cleaned for display; empty unless
    /// the load failed.
    QString loadError() const;

    /// Loads the group again, for every screen that shows it.
    void reload();

signals:
    void changed();

private:
    void read();

    ProviderLease<AsyncValue<Group>> m_lease;
    std::unique_ptr<FollowedAsyncValue> m_value;
    std::optional<Group> m_group;
};
