#include "data/http/cookie_jar_provider.h"

#include "core/time/clock_provider.h"
#include "data/storage/migracao_pastas.h"
#include "platform/storage/known_folders_provider.h"

#include <QDir>
#include <QUrl>

#include <stdexcept>

const Provider<PersistentCookieJar> cookieJarProvider(
    "cookieJarProvider", [](Ref&) -> std::shared_ptr<PersistentCookieJar> {
        throw std::logic_error("cookieJarProvider was read before start-up replaced its value with the built cookie jar");
    });

QCoro::Task<std::shared_ptr<PersistentCookieJar>> buildCookieJar(ProviderContainer& container)
{
    const std::shared_ptr<KnownFolders> folders = container.read(knownFoldersProvider);
    const std::shared_ptr<Clock> clock = container.read(clockProvider);

    const QString target = QDir(folders->applicationSupport()).filePath(QStringLiteral("cookies"));
    // Earlier versions kept the cookies in their own data folder; only some platforms had one.
    if (const std::optional<QString> legacy = folders->legacyDataFolder())
        co_await migrarPastaDeDados(target, QDir(*legacy).filePath(QStringLiteral("cookies")), QStringLiteral("cookies"));

    auto jar = std::make_shared<PersistentCookieJar>(target, clock);
    co_await jar->load();
    // The file is read by now; this first lookup just proves the jar answers.
    (void)jar->cookiesForUrl(QUrl(QStringLiteral("https://warmup.invalid/")));
    co_return jar;
}
