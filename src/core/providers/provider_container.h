#pragma once

#include "core/providers/provider_registry.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

// The application's dependency container.
//
// A provider is a global constant that names one service and knows how to build it.
// The container builds a provider's value at its first read, owns it, records which
// providers a value watched while it was built, and disposes it together with every
// value that depends on it when it is invalidated. The next read builds it again.
// Values are disposed in reverse order of creation. Tests and start-up replace any
// provider with an override.
//
// Every key is declared once in the process (see ProviderRegistry); a value is never built
// under a key that two declarations share.
//
// Data that belongs to one screen comes from a LeasedProviderFamily: it is reached only
// through leases, and the end of the last lease disposes it, so a screen that closes
// leaves nothing behind and a screen that opens again loads afresh.
//
//   const Provider<ProfileApi> profileApiProvider("profileApiProvider", [](Ref& ref) {
//       return std::make_shared<ProfileApi>(ref.watch(sessionApiClientProvider));
//   });
//   auto api = container.read(profileApiProvider);

class ProviderContainer;
template <typename T>
class Provider;
template <typename T>
class LeasedProvider;

class ProviderBase {
public:
    /// Declares `name` in the ProviderRegistry for as long as the provider lives.
    explicit ProviderBase(QString name)
        : m_key(std::move(name))
        , m_declaredName(m_key)
    {
        ProviderRegistry::declare(m_declaredName, m_declaredKind, this);
    }
    virtual ~ProviderBase()
    {
        if (m_declaredKind == ProviderRegistry::Kind::Provider)
            ProviderRegistry::withdraw(m_declaredName, m_declaredKind, this);
    }
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    /// Unique key of the provider: its name, or "name(argument)" for a family member.
    const QString& key() const { return m_key; }

    /// Why no value may be built under this key (it is declared twice), or "".
    QString clash() const { return ProviderRegistry::clash(m_declaredName, m_declaredKind); }

    /// Tags the constructor of a family's members.
    struct FamilyMember {
        QString familyName;
    };

protected:
    /// A family's member: its family is what is declared, not each key.
    ProviderBase(QString key, FamilyMember member)
        : m_key(std::move(key))
        , m_declaredName(std::move(member.familyName))
        , m_declaredKind(ProviderRegistry::Kind::Family)
    {
    }

private:
    QString m_key;
    QString m_declaredName;
    ProviderRegistry::Kind m_declaredKind = ProviderRegistry::Kind::Provider;
};

class ProviderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Handed to a provider's factory while it builds its value.
class Ref {
public:
    /// Reads another provider and rebuilds this one whenever that one is rebuilt.
    template <typename T>
    std::shared_ptr<T> watch(const Provider<T>& provider);

    /// Reads another provider without depending on it.
    template <typename T>
    std::shared_ptr<T> read(const Provider<T>& provider);

    /// A leased value is reached only through ProviderContainer::lease: a factory that read
    /// it would build it outside every lease, and it would never be disposed.
    template <typename T>
    std::shared_ptr<T> watch(const LeasedProvider<T>& provider) = delete;
    template <typename T>
    std::shared_ptr<T> read(const LeasedProvider<T>& provider) = delete;

    /// Runs when the value built by this factory is disposed (before it is released).
    void onDispose(std::function<void()> callback);

    /// Invalidates this provider (and its dependents) whenever `sender` emits `signal`.
    /// The sender must outlive the emission and must not be this provider's own value.
    template <typename Sender, typename Signal>
    void invalidateOn(Sender* sender, Signal signal);

    /// Invalidates this provider when `sender` emits `signal` and `current()` differs from
    /// the value it had when the provider was built. This is how a value lives exactly
    /// as long as, say, the signed-in user name stays the same.
    template <typename Sender, typename Signal, typename Getter>
    void invalidateWhenChanged(Sender* sender, Signal signal, Getter current);

    ProviderContainer& container() { return m_container; }

private:
    friend class ProviderContainer;
    Ref(ProviderContainer& container, QString key, QObject* guard)
        : m_container(container)
        , m_key(std::move(key))
        , m_guard(guard)
    {
    }

    ProviderContainer& m_container;
    QString m_key;
    QObject* m_guard; // lives exactly as long as the value being built
};

template <typename T>
class Provider : public ProviderBase {
public:
    using ValueType = T;
    using Factory = std::function<std::shared_ptr<T>(Ref&)>;

    Provider(QString name, Factory factory)
        : ProviderBase(std::move(name))
        , m_factory(std::move(factory))
    {
    }

    const Factory& factory() const { return m_factory; }

protected:
    template <typename Member, typename Arg>
    friend class BasicProviderFamily;
    Provider(QString key, FamilyMember member, Factory factory)
        : ProviderBase(std::move(key), std::move(member))
        , m_factory(std::move(factory))
    {
    }

private:
    Factory m_factory;
};

/// A provider whose value is reached only through ProviderContainer::lease: the members
/// of a LeasedProviderFamily.
template <typename T>
class LeasedProvider : public Provider<T> {
    template <typename Member, typename Arg>
    friend class BasicProviderFamily;
    using Provider<T>::Provider;
};

/// A family: one provider per argument ("chatControllerProvider(42)"). The family's name
/// is declared once; its members are created on first use and kept for the life of the
/// family (the values they build live in the container, as any other value).
template <typename Member, typename Arg>
class BasicProviderFamily {
public:
    using ValueType = typename Member::ValueType;
    using Factory = std::function<std::shared_ptr<ValueType>(Ref&, const Arg&)>;

    BasicProviderFamily(QString name, Factory factory)
        : m_name(std::move(name))
        , m_factory(std::move(factory))
    {
        ProviderRegistry::declare(m_name, ProviderRegistry::Kind::Family, this);
    }
    ~BasicProviderFamily() { ProviderRegistry::withdraw(m_name, ProviderRegistry::Kind::Family, this); }
    BasicProviderFamily(const BasicProviderFamily&) = delete;
    BasicProviderFamily& operator=(const BasicProviderFamily&) = delete;

    const Member& operator()(const Arg& arg) const
    {
        const QString key = m_name + QLatin1Char('(') + argumentKey(arg) + QLatin1Char(')');
        auto it = m_members.find(key);
        if (it == m_members.end()) {
            Factory factory = m_factory;
            std::shared_ptr<Member> member(new Member(key, ProviderBase::FamilyMember{m_name},
                                                      [factory, arg](Ref& ref) { return factory(ref, arg); }));
            it = m_members.insert(key, member);
        }
        return *it.value();
    }

    const QString& name() const { return m_name; }

private:
    static QString argumentKey(const Arg& arg)
    {
        if constexpr (std::is_arithmetic_v<Arg>)
            return QString::number(arg);
        else
            return QVariant::fromValue(arg).toString();
    }

    QString m_name;
    Factory m_factory;
    mutable QHash<QString, std::shared_ptr<Member>> m_members;
};

template <typename T, typename Arg>
using ProviderFamily = BasicProviderFamily<Provider<T>, Arg>;

/// A family of per-screen values ("groupProvider(42)"): read only through leases, disposed
/// with their last lease.
template <typename T, typename Arg>
using LeasedProviderFamily = BasicProviderFamily<LeasedProvider<T>, Arg>;

/// One hold on a leased value; shared by the copies of a ProviderLease.
class ProviderLeaseHold {
public:
    ProviderLeaseHold(ProviderContainer* container, QString key);
    ~ProviderLeaseHold();
    ProviderLeaseHold(const ProviderLeaseHold&) = delete;
    ProviderLeaseHold& operator=(const ProviderLeaseHold&) = delete;

    /// Null once the container is gone.
    ProviderContainer* container() const;
    const QString& key() const { return m_key; }

private:
    QPointer<QObject> m_container;
    QString m_key;
};

/// A hold on a provider's value, from ProviderContainer::lease. Every holder of the same
/// provider shares one value; when the last hold ends (the last lease and its copies are
/// destroyed or reset) the container disposes the value and every value that watched it,
/// and the next lease builds it again. A lease may outlive its container: it then holds
/// nothing.
template <typename T>
class ProviderLease {
public:
    ProviderLease() = default;

    /// The shared value, built again first when something invalidated it meanwhile (a
    /// failing factory throws, as `read` does). Null for an empty lease and once the
    /// container is gone.
    std::shared_ptr<T> get() const;

    /// True while this lease holds a value.
    explicit operator bool() const { return m_hold != nullptr; }

    /// The leased provider's key; "" for an empty lease.
    QString key() const { return m_hold ? m_hold->key() : QString(); }

    /// Ends this hold now, as destruction does.
    void reset()
    {
        m_hold.reset();
        m_provider = nullptr;
    }

private:
    friend class ProviderContainer;
    ProviderLease(std::shared_ptr<ProviderLeaseHold> hold, const Provider<T>* provider)
        : m_hold(std::move(hold))
        , m_provider(provider)
    {
    }

    std::shared_ptr<ProviderLeaseHold> m_hold;
    const Provider<T>* m_provider = nullptr;
};

class ProviderContainer : public QObject {
    Q_OBJECT
public:
    explicit ProviderContainer(QObject* parent = nullptr);
    ~ProviderContainer() override;

    template <typename T>
    std::shared_ptr<T> read(const Provider<T>& provider)
    {
        return std::static_pointer_cast<T>(readErased(provider, erasedFactory(provider), QString()));
    }

    /// A leased value is reached only through `lease`.
    template <typename T>
    std::shared_ptr<T> read(const LeasedProvider<T>& provider) = delete;

    /// Holds the provider's value, building it now when it does not exist (a failing
    /// factory throws and leaves no hold). The end of the last hold on the provider disposes
    /// the value and, first, every value that watched it. The provider must outlive the
    /// lease; family members do.
    template <typename T>
    ProviderLease<T> lease(const Provider<T>& provider)
    {
        readErased(provider, erasedFactory(provider), QString());
        auto hold = std::make_shared<ProviderLeaseHold>(this, provider.key());
        ++m_leases[provider.key()];
        return ProviderLease<T>(std::move(hold), &provider);
    }

    /// Replaces the provider's value with a fixed one. Must come before its first read.
    template <typename T>
    void overrideWithValue(const Provider<T>& provider, std::shared_ptr<T> value)
    {
        overrideErased(provider.key(), [value](Ref&) -> std::shared_ptr<void> { return value; });
    }

    /// Replaces how the provider builds its value. Must come before its first read.
    template <typename T>
    void overrideWithFactory(const Provider<T>& provider, typename Provider<T>::Factory factory)
    {
        overrideErased(provider.key(), [factory](Ref& ref) -> std::shared_ptr<void> { return factory(ref); });
    }

    /// Disposes the provider's value and every value that watched it; the next read rebuilds.
    void invalidate(const ProviderBase& provider) { invalidateKey(provider.key()); }

    /// True when the provider currently holds a built value.
    bool exists(const ProviderBase& provider) const { return m_entries.count(provider.key()) > 0; }

    /// Disposes every value in reverse order of creation.
    void disposeAll();

signals:
    /// The provider's value was disposed; readers that hold it should read it again.
    void invalidated(const QString& key);

private:
    friend class Ref;
    friend class ProviderLeaseHold;
    template <typename T>
    friend class ProviderLease;
    using ErasedFactory = std::function<std::shared_ptr<void>(Ref&)>;

    template <typename T>
    static ErasedFactory erasedFactory(const Provider<T>& provider)
    {
        const auto& factory = provider.factory();
        return [&factory](Ref& ref) -> std::shared_ptr<void> { return factory(ref); };
    }

    std::shared_ptr<void> readErased(const ProviderBase& provider, const ErasedFactory& factory, const QString& dependent);
    void releaseLease(const QString& key);
    void overrideErased(const QString& key, ErasedFactory factory);
    void invalidateKey(const QString& key);
    void disposeEntry(const QString& key);

    struct Entry {
        std::shared_ptr<void> value;
        std::vector<std::function<void()>> disposers;
        std::unique_ptr<QObject> guard; // parent of the value's signal connections
        QSet<QString> dependents;
        QSet<QString> dependencies;
        quint64 order = 0;
    };

    std::unordered_map<QString, Entry> m_entries;
    QHash<QString, ErasedFactory> m_overrides;
    QSet<QString> m_building;          // cycle detection
    QHash<QString, int> m_leases;      // key -> holds
    quint64 m_nextOrder = 0;
};

template <typename T>
std::shared_ptr<T> Ref::watch(const Provider<T>& provider)
{
    return std::static_pointer_cast<T>(
        m_container.readErased(provider, ProviderContainer::erasedFactory(provider), m_key));
}

template <typename T>
std::shared_ptr<T> Ref::read(const Provider<T>& provider)
{
    return m_container.read(provider);
}

template <typename Sender, typename Signal>
void Ref::invalidateOn(Sender* sender, Signal signal)
{
    QObject::connect(sender, signal, m_guard, [this_container = &m_container, key = m_key] {
        this_container->invalidateKey(key);
    });
}

template <typename Sender, typename Signal, typename Getter>
void Ref::invalidateWhenChanged(Sender* sender, Signal signal, Getter current)
{
    auto built = current();
    QObject::connect(sender, signal, m_guard, [this_container = &m_container, key = m_key, built, current] {
        if (!(current() == built))
            this_container->invalidateKey(key);
    });
}

template <typename T>
std::shared_ptr<T> ProviderLease<T>::get() const
{
    ProviderContainer* container = m_hold ? m_hold->container() : nullptr;
    if (!container)
        return nullptr;
    return std::static_pointer_cast<T>(
        container->readErased(*m_provider, ProviderContainer::erasedFactory(*m_provider), QString()));
}
