/*
 * Starts an in-process chat server, points the process environment at it and overrides three
 * providers of a container, so that what is read from the container uses test doubles. The server
 * and the container share one clock object, so moving it moves both. The constructor starts the
 * server before it reads the address, and the destructor undoes the set-up in reverse.
 */
#include "support/fake_server/server_test_rig.h"

#include "core/time/clock_provider.h"
#include "data/http/cookie_jar_provider.h"
#include "data/http/sessionless_api_client_provider.h"
#include "platform/storage/known_folders_provider.h"
#include "support/harness/await_task.h"

#include <QDateTime>
#include <stdexcept>

ServerTestRig::ServerTestRig()
    : clock(std::make_shared<FakeClock>(QDateTime::currentMSecsSinceEpoch() * 1000))
    , folders(std::make_shared<FakeKnownFolders>())
    , server(std::make_unique<FakeChatServer>(clock))
    , container(std::make_unique<ProviderContainer>())
{
    // Thrown before the environment is touched: a constructor that throws gets no destructor call
    // to put the old address back.
    if (server->start() == 0)
        throw std::runtime_error("the fake chat server could not listen");
    // Kept apart from the value, since an unset variable and an empty one both read as an empty
    // array.
    m_hadPreviousUrl = qEnvironmentVariableIsSet("KOVA_SERVER_URL");
    m_previousUrl = qgetenv("KOVA_SERVER_URL");
    qputenv("KOVA_SERVER_URL", server->baseUrl().toEncoded());
    wire(*container);
}

ServerTestRig::~ServerTestRig()
{
    container.reset();
    server.reset();
    if (m_hadPreviousUrl)
        qputenv("KOVA_SERVER_URL", m_previousUrl);
    else
        qunsetenv("KOVA_SERVER_URL");
}

ApiClient& ServerTestRig::api()
{
    return *container->read(sessionlessApiClientProvider);
}

PersistentCookieJar& ServerTestRig::jar()
{
    return *container->read(cookieJarProvider);
}

void ServerTestRig::wire(ProviderContainer& other)
{
    other.overrideWithValue<Clock>(clockProvider, clock);
    other.overrideWithValue<KnownFolders>(knownFoldersProvider, folders);
    // The jar is built from this same container, so the clock and folders overrides have to be in
    // place first.
    other.overrideWithValue(cookieJarProvider, awaitTask(buildCookieJar(other)));
}
