#pragma once

#include <QString>
#include <QStringList>

// Every provider key and family name declared in the process, so that two declarations
// of the same key are found before either is read.
//
// Providers and families declare themselves when they are constructed (for the global
// constants, at static initialisation) and withdraw when they go. A name declared more
// than once is a clash: a warning names it at once, the container refuses to build a
// value under it, and the provider test checks that the application declares none.
// A family "f" also clashes with a provider whose key is "f(...)", since its members
// would share keys with it.
class ProviderRegistry {
public:
    enum class Kind { Provider, Family };

    static void declare(const QString& name, Kind kind, const void* owner);
    static void withdraw(const QString& name, Kind kind, const void* owner);

    /// Why `name` (a provider key or a family name) cannot be used, or "" when it can.
    static QString clash(const QString& name, Kind kind);

    /// Every name that clashes, sorted.
    static QStringList clashes();

    /// Every name currently declared, sorted.
    static QStringList declared();
};
