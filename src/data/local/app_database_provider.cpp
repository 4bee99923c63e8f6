/*
 * Makes cache databases from a folder lookup and a clock, either shared through a provider or
 * owned by the caller.
 */
#include "data/local/app_database_provider.h"

#include "core/time/clock_provider.h"
#include "platform/storage/known_folders_provider.h"

const Provider<AppDatabase> appDatabaseProvider("appDatabaseProvider", [](Ref& ref) {
    auto db = std::make_shared<AppDatabase>(AppDatabase::_openConnection(ref.read(knownFoldersProvider)),
                                            ref.read(clockProvider));
    // The captured copy keeps the database alive until this callback has closed it.
    ref.onDispose([db] { db->close(); });
    return db;
});

std::unique_ptr<AppDatabase> abrirBancoDoApp(std::shared_ptr<KnownFolders> folders, std::shared_ptr<Clock> clock)
{
    return std::make_unique<AppDatabase>(AppDatabase::_openConnection(std::move(folders)), std::move(clock));
}
