/*
 * Builds values on demand, keeps them by key and tears them down along their dependency links.
 * readErased runs a factory, whose Ref comes back into readErased for the providers it watches;
 * that nesting records the links in both directions. invalidateKey follows them to the dependents,
 * and disposeEntry takes down a single entry. The end of a last lease enters by the same path.
 */
#include "core/providers/provider_container.h"

#include <algorithm>
#include <utility>

void Ref::onDispose(std::function<void()> callback)
{
    // The entry is in the map before its factory runs, so a callback registered during the build
    // is found a place; once the entry is gone, the callback is dropped without being run.
    auto it = m_container.m_entries.find(m_key);
    if (it != m_container.m_entries.end())
        it->second.disposers.push_back(std::move(callback));
}

ProviderLeaseHold::ProviderLeaseHold(ProviderContainer* container, QString key)
    : m_container(container)
    , m_key(std::move(key))
{
}

ProviderLeaseHold::~ProviderLeaseHold()
{
    if (ProviderContainer* owner = container())
        owner->releaseLease(m_key);
}

ProviderContainer* ProviderLeaseHold::container() const
{
    return static_cast<ProviderContainer*>(m_container.data());
}

ProviderContainer::ProviderContainer(QObject* parent)
    : QObject(parent)
{
}

ProviderContainer::~ProviderContainer()
{
    disposeAll();
    // Leases that end from here on (held by overrides' values, or by objects that outlive
    // the container) find nothing to release.
    m_leases.clear();
    // Moved into a local so that the overrides' values die while the container's members still
    // exist, since a lease among them calls back into releaseLease.
    const auto overrides = std::exchange(m_overrides, {});
}

std::shared_ptr<void> ProviderContainer::readErased(const ProviderBase& provider, const ErasedFactory& factory,
                                                    const QString& dependent)
{
    const QString& key = provider.key();
    // A key stays in this set while its factory runs: if A watches B and B watches A, the second
    // read of A throws here instead of recursing forever.
    if (m_building.contains(key))
        throw ProviderError("provider cycle through " + key.toStdString());
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        if (const QString clash = provider.clash(); !clash.isEmpty())
            throw ProviderError(clash.toStdString());
        m_building.insert(key);

        // The entry exists while the factory runs so that onDispose and watch can record into it.
        Entry fresh;
        fresh.guard = std::make_unique<QObject>();
        QObject* guard = fresh.guard.get();
        m_entries.emplace(key, std::move(fresh));

        Ref ref(*this, key, guard);
        std::shared_ptr<void> value;
        try {
            const auto overridden = m_overrides.constFind(key);
            value = overridden != m_overrides.cend() ? overridden.value()(ref) : factory(ref);
        } catch (...) {
            // Disposing the partial entry runs the callbacks registered so far and unlinks its
            // dependencies, so a later read starts afresh.
            m_building.remove(key);
            disposeEntry(key);
            throw;
        }
        m_building.remove(key);

        // Looked up again because nested reads may have inserted entries, and a rehash invalidates
        // iterators.
        it = m_entries.find(key);
        it->second.value = std::move(value);
        // Numbered after the factory returns, so a dependency built inside it ranks lower: B gets
        // 0, A that watches it gets 1, and disposeAll takes A first.
        it->second.order = m_nextOrder++;
    }
    if (!dependent.isEmpty() && dependent != key) {
        it->second.dependents.insert(dependent);
        auto dep = m_entries.find(dependent);
        if (dep != m_entries.end())
            dep->second.dependencies.insert(key);
    }
    return it->second.value;
}

void ProviderContainer::overrideErased(const QString& key, ErasedFactory factory)
{
    m_overrides.insert(key, std::move(factory));
    // A value already built is dropped, so the next read uses the override.
    if (m_entries.count(key))
        invalidateKey(key);
}

void ProviderContainer::invalidateKey(const QString& key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    // Dependents go first: they may still use this value while they are disposed.
    const QSet<QString> dependents = it->second.dependents;
    // Iterates over a copy, because disposing a dependent removes its key from this entry's own
    // set. A dependent reached by two paths is gone the second time and emits no second signal.
    for (const QString& d : dependents)
        invalidateKey(d);
    disposeEntry(key);
    emit invalidated(key);
}

void ProviderContainer::disposeEntry(const QString& key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    // Taken out of the map before any callback runs, so a nested disposal of the same key finds
    // nothing and callbacks can't run twice.
    Entry entry = std::move(it->second);
    m_entries.erase(it);
    for (const QString& dep : std::as_const(entry.dependencies)) {
        auto d = m_entries.find(dep);
        if (d != m_entries.end())
            d->second.dependents.remove(key);
    }
    entry.guard.reset(); // drop signal connections before the value goes
    // Callbacks run last registered first, while the container still holds the value.
    for (auto cb = entry.disposers.rbegin(); cb != entry.disposers.rend(); ++cb)
        (*cb)();
    entry.value.reset();
}

void ProviderContainer::releaseLease(const QString& key)
{
    auto it = m_leases.find(key);
    if (it == m_leases.end())
        return;
    // With two holds, the first release leaves 1 and returns; the second reaches 0 and disposes
    // the value.
    if (--it.value() > 0)
        return;
    m_leases.erase(it);
    invalidateKey(key);
}

void ProviderContainer::disposeAll()
{
    // Keys are collected first because disposeEntry erases from the map; a key that disappears
    // meanwhile is skipped there. No invalidated() signal is emitted on this path.
    std::vector<std::pair<quint64, QString>> byOrder;
    byOrder.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries)
        byOrder.emplace_back(entry.order, key);
    std::sort(byOrder.begin(), byOrder.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [order, key] : byOrder)
        disposeEntry(key);
}
