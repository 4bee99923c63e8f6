/*
 * Keeps one process-wide table of which objects declared which provider keys and family names, and
 * works out clashes from it on demand. Declaring adds an owner under the name and logs any clash
 * it finds; withdrawing takes one entry of that owner out again. Clashes are not stored, so one
 * disappears from later answers once enough declarations are withdrawn. Each public method takes
 * the table's mutex for its whole run, so declarations may come from several threads.
 */
#include "core/providers/provider_registry.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

#include <algorithm>

namespace {

struct Declarations {
    QMutex mutex;
    QHash<QString, QList<const void*>> providers; // key -> declaring objects
    QHash<QString, QList<const void*>> families;  // family name -> declaring objects
};

// Never destroyed: global providers withdraw while the process exits, in no fixed order
// relative to this table.
Declarations& declarations()
{
    static Declarations* table = new Declarations;
    return *table;
}

// The family name a provider key would belong to ("f" for "f(3)"), or "" for a plain key.
QString familyPart(const QString& key)
{
    // The first bracket ends the family name, so "f(a(b))" belongs to "f". A key that starts with
    // a bracket has no family name and counts as plain.
    const qsizetype open = key.indexOf(QLatin1Char('('));
    if (open <= 0 || !key.endsWith(QLatin1Char(')')))
        return {};
    return key.left(open);
}

// The caller must hold the mutex, which is not recursive, so locking here would deadlock. A single
// declaration of `name` is no clash in itself.
QString clashLocked(const Declarations& d, const QString& name, ProviderRegistry::Kind kind)
{
    const qsizetype asProvider = d.providers.value(name).size();
    const qsizetype asFamily = d.families.value(name).size();
    if (asProvider + asFamily > 1) {
        // One provider and one family give this message, two providers the one below with a count
        // of 2.
        if (asProvider > 0 && asFamily > 0)
            return QStringLiteral("provider key \"%1\" is declared both as a provider and as a family").arg(name);
        return QStringLiteral("provider key \"%1\" is declared %2 times").arg(name).arg(asProvider + asFamily);
    }
    if (kind == ProviderRegistry::Kind::Provider) {
        const QString family = familyPart(name);
        if (!family.isEmpty() && d.families.contains(family))
            return QStringLiteral("provider key \"%1\" is also a member key of the family \"%2\"").arg(name, family);
    } else {
        const QString prefix = name + QLatin1Char('(');
        // A family has to scan the provider keys, as its members are not indexed. The bracket in
        // the prefix keeps family "f" from matching "foo(1)", while "f(3)" matches.
        for (auto it = d.providers.cbegin(); it != d.providers.cend(); ++it) {
            if (it.key().startsWith(prefix) && it.key().endsWith(QLatin1Char(')')))
                return QStringLiteral("provider key \"%1\" is also a member key of the family \"%2\"").arg(it.key(), name);
        }
    }
    return {};
}

} // namespace

void ProviderRegistry::declare(const QString& name, Kind kind, const void* owner)
{
    Declarations& d = declarations();
    QMutexLocker lock(&d.mutex);
    (kind == Kind::Provider ? d.providers : d.families)[name].append(owner);
    // Checked after the append, so the second declaration of a name sees a count of 2 and reports
    // it. The clashing entry stays in the table.
    const QString problem = clashLocked(d, name, kind);
    if (!problem.isEmpty())
        qCritical("%s", qUtf8Printable(problem));
}

void ProviderRegistry::withdraw(const QString& name, Kind kind, const void* owner)
{
    Declarations& d = declarations();
    QMutexLocker lock(&d.mutex);
    auto& table = kind == Kind::Provider ? d.providers : d.families;
    auto it = table.find(name);
    if (it == table.end())
        return;
    // Takes out one entry only, so each declaration needs its own withdrawal.
    it->removeOne(owner);
    // An empty list must not stay behind: the family lookup and the list of declared names go by
    // the key alone and would take it for a live declaration.
    if (it->isEmpty())
        table.erase(it);
}

QString ProviderRegistry::clash(const QString& name, Kind kind)
{
    Declarations& d = declarations();
    QMutexLocker lock(&d.mutex);
    return clashLocked(d, name, kind);
}

QStringList ProviderRegistry::clashes()
{
    Declarations& d = declarations();
    QMutexLocker lock(&d.mutex);
    QStringList names;
    for (auto it = d.providers.cbegin(); it != d.providers.cend(); ++it) {
        if (!clashLocked(d, it.key(), Kind::Provider).isEmpty())
            names << it.key();
    }
    for (auto it = d.families.cbegin(); it != d.families.cend(); ++it) {
        // A name declared in both tables was already added by the first loop.
        if (!clashLocked(d, it.key(), Kind::Family).isEmpty() && !names.contains(it.key()))
            names << it.key();
    }
    std::sort(names.begin(), names.end());
    return names;
}

QStringList ProviderRegistry::declared()
{
    Declarations& d = declarations();
    QMutexLocker lock(&d.mutex);
    QStringList names = d.providers.keys() + d.families.keys();
    std::sort(names.begin(), names.end());
    // std::unique drops only adjacent duplicates, so the sort must come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}
