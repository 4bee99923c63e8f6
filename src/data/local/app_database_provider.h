#pragma once

#include "core/providers/provider_container.h"
#include "data/local/app_database.h"

#include <memory>

class Clock;
class KnownFolders;

/// The application's one cache database, opened on its first statement and closed when
/// the provider is disposed.
extern const Provider<AppDatabase> appDatabaseProvider;

/// A second, independent instance over the same file, for work that runs beside the
/// application's (the background push handling). The caller owns it and closes it.
std::unique_ptr<AppDatabase> abrirBancoDoApp(std::shared_ptr<KnownFolders> folders, std::shared_ptr<Clock> clock);
