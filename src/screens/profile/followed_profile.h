#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/profile/domain/profile.h"

#include <QObject>
#include <QPointer>

#include <memory>

/// A screen's hold on a profile value (the own profile, or a peer's): it reads the value,
/// reads it again whenever the provider is invalidated, and announces every change. A value
/// that had failed is not kept: the first hold on it loads again.
class FollowedProfile : public QObject {
    Q_OBJECT
public:
    FollowedProfile(ProviderContainer* container, const Provider<AsyncValue<Profile>>& provider,
                    QObject* parent = nullptr);

    bool isLoading() const { return m_value && m_value->isLoading(); }
    /// The failure text; empty unless it failed.
    QString errorMessage() const { return m_value && m_value->hasError() ? m_value->errorMessage() : QString(); }
    /// The last profile read, kept while a refresh loads.
    const std::optional<Profile>& profile() const { return m_profile; }

    /// Reads the value again (it answers from the repository's copy where there is one).
    void refresh();
    /// Stops reading (the session is ending): what was shown stays.
    void stop();

signals:
    void changed();

private:
    void read();
    void follow();

    QPointer<ProviderContainer> m_container;
    const Provider<AsyncValue<Profile>>* m_provider;
    std::shared_ptr<AsyncValue<Profile>> m_value;
    std::optional<Profile> m_profile;
    QMetaObject::Connection m_valueConnection;
    bool m_stopped = false;
};
