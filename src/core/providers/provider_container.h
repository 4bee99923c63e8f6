#pragma once

#include <QHash>
#include <QObject>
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
//   const Provider<ApiClient> apiClientProvider("apiClientProvider", [](Ref& ref) {
//       return std::make_shared<ApiClient>(ref.watch(cookieJarProvider));
//   });
//   auto api = container.read(apiClientProvider);

class ProviderContainer;
template <typename T>
class Provider;

class ProviderBase {
public:
    explicit ProviderBase(QString name)
        : m_key(std::move(name))
    {
    }
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    /// Unique key of the provider: its name, or "name(argument)" for a family member.
    const QString& key() const { return m_key; }

private:
    QString m_key;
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
    using Factory = std::function<std::shared_ptr<T>(Ref&)>;

    Provider(QString name, Factory factory)
        : ProviderBase(std::move(name))
        , m_factory(std::move(factory))
    {
    }

    const Factory& factory() const { return m_factory; }

private:
    Factory m_factory;
};

/// A family: one provider per argument ("chatControllerProvider(42)").
/// Members are created on first use and kept for the life of the family.
template <typename T, typename Arg>
class ProviderFamily {
public:
    using Factory = std::function<std::shared_ptr<T>(Ref&, const Arg&)>;

    ProviderFamily(QString name, Factory factory)
        : m_name(std::move(name))
        , m_factory(std::move(factory))
    {
    }

    const Provider<T>& operator()(const Arg& arg) const
    {
        const QString key = m_name + QLatin1Char('(') + argumentKey(arg) + QLatin1Char(')');
        auto it = m_members.find(key);
        if (it == m_members.end()) {
            Factory factory = m_factory;
            auto member = std::make_shared<Provider<T>>(key, [factory, arg](Ref& ref) { return factory(ref, arg); });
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
    mutable QHash<QString, std::shared_ptr<Provider<T>>> m_members;
};

class ProviderContainer : public QObject {
    Q_OBJECT
public:
    explicit ProviderContainer(QObject* parent = nullptr);
    ~ProviderContainer() override;

    template <typename T>
    std::shared_ptr<T> read(const Provider<T>& provider)
    {
        return std::static_pointer_cast<T>(readErased(provider.key(), erasedFactory(provider), QString()));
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
    using ErasedFactory = std::function<std::shared_ptr<void>(Ref&)>;

    template <typename T>
    static ErasedFactory erasedFactory(const Provider<T>& provider)
    {
        const auto& factory = provider.factory();
        return [&factory](Ref& ref) -> std::shared_ptr<void> { return factory(ref); };
    }

    std::shared_ptr<void> readErased(const QString& key, const ErasedFactory& factory, const QString& dependent);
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
    QSet<QString> m_building; // cycle detection
    quint64 m_nextOrder = 0;
};

template <typename T>
std::shared_ptr<T> Ref::watch(const Provider<T>& provider)
{
    return std::static_pointer_cast<T>(
        m_container.readErased(provider.key(), ProviderContainer::erasedFactory(provider), m_key));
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
