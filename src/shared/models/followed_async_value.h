#pragma once

#include "core/providers/async_value_base.h"
#include "core/providers/provider_container.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

/// A screen's hold on an asynchronous provider value: it reads the value through `reader`
/// (a read, or a lease's get), reads it again whenever the provider is invalidated, and
/// announces every change. A value found failed when the hold starts is not kept: it is
/// loaded again at once.
class FollowedAsyncValue : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<std::shared_ptr<AsyncValueBase>()>;

    FollowedAsyncValue(ProviderContainer* container, const ProviderBase& provider, Reader reader,
                       QObject* parent = nullptr);

    /// The value read last; null when it could not be read.
    const std::shared_ptr<AsyncValueBase>& value() const { return m_value; }
    bool isLoading() const { return !m_value || m_value->isLoading(); }
    bool hasError() const { return m_value && m_value->hasError(); }
    /// The failure's text; empty unless it failed.
    QString errorMessage() const { return hasError() ? m_value->errorMessage() : QString(); }

    /// Loads the value again (invalidating the provider, so every holder reloads).
    void refresh();

signals:
    void changed();

private:
    void read();

    QPointer<ProviderContainer> m_container;
    const ProviderBase* m_provider;
    QString m_key;
    Reader m_reader;
    std::shared_ptr<AsyncValueBase> m_value;
    QMetaObject::Connection m_valueConnection;
};
