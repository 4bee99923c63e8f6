#include "support/harness/sidebar_harness.h"

#include "core/time/clock_provider.h"
#include "data/http/cookie_jar_provider.h"
#include "features/auth/data/auth_providers.h"
#include "platform/storage/known_folders_provider.h"
#include "support/harness/await_task.h"

#include <SQLiteCpp/Database.h>

#include <QDir>

#include <stdexcept>

SidebarHarness::SidebarHarness(ProviderContainer& container, const QString& user, std::shared_ptr<FakeClock> clock)
    : m_clock(std::move(clock))
    , m_folders(std::make_shared<FakeKnownFolders>())
    , m_server(std::make_unique<FakeChatServer>(m_clock))
{
    if (m_server->start() == 0)
        throw std::runtime_error("the fake chat server could not listen");
    m_hadPreviousUrl = qEnvironmentVariableIsSet("KOVA_SERVER_URL");
    m_previousUrl = qgetenv("KOVA_SERVER_URL");
    qputenv("KOVA_SERVER_URL", m_server->baseUrl().toEncoded());

    container.overrideWithValue<Clock>(clockProvider, m_clock);
    container.overrideWithValue<KnownFolders>(knownFoldersProvider, m_folders);
    container.overrideWithValue(cookieJarProvider, awaitTask(buildCookieJar(container)));
    container.overrideWithValue(currentUsernameProvider, std::make_shared<QString>(user));
}

SidebarHarness::~SidebarHarness()
{
    m_server.reset();
    if (m_hadPreviousUrl)
        qputenv("KOVA_SERVER_URL", m_previousUrl);
    else
        qunsetenv("KOVA_SERVER_URL");
}

void SidebarHarness::hideConversationsTable(bool hidden)
{
    const QString path = QDir(m_folders->applicationSupport()).filePath(QStringLiteral("tembrix_chat.db"));
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec(hidden ? "ALTER TABLE conversations_cache RENAME TO conversations_cache_hidden"
                   : "ALTER TABLE conversations_cache_hidden RENAME TO conversations_cache");
}
