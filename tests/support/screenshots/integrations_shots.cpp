// The integrations panel: the hub and its four pages for a company of the fake server, and
// the dialog that shows a new secret once.

#include "shot_registry.h"

#include "features/auth/data/auth_providers.h"
#include "features/integrations/data/integrations_providers.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_integrations_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"

namespace {

/// A fake server with company 7, "demo" signed in with the panel, the company chosen.
std::shared_ptr<void> integrationsSession(QmlHarness& harness)
{
    auto rig = std::make_shared<ServerTestRig>();
    FakeServerState& state = rig->server->state();
    seedDemoAccounts(state);
    state.auth.find(QStringLiteral("demo"))->painelIntegracao = true;
    seedFakeIntegrationsCompany(state, 7);
    auto session = rig->container->read(sessionControllerProvider);
    awaitTask(session->login(QStringLiteral("demo"), QStringLiteral("demo1234")));
    auto company = rig->container->read(selectedCompanyIdProvider);
    company->setId(7);
    harness.container.overrideWithValue(sessionControllerProvider, session);
    harness.container.overrideWithValue(integrationsRepositoryProvider,
                                        rig->container->read(integrationsRepositoryProvider));
    harness.container.overrideWithValue(selectedCompanyIdProvider, company);
    return rig;
}

const ShotRegistrar integrationsShots({
    {"integrations-restricted", "/api", RouterSessionState::Authenticated, {}},
    {"integrations-hub", "/api", RouterSessionState::Authenticated, integrationsSession},
    {"integrations-keys", "/api?page=keys", RouterSessionState::Authenticated, integrationsSession},
    {"integrations-bots", "/api?page=bots", RouterSessionState::Authenticated, integrationsSession},
    {"integrations-webhooks", "/api?page=webhooks", RouterSessionState::Authenticated, integrationsSession},
    {"integrations-quota", "/api?page=quota", RouterSessionState::Authenticated, integrationsSession},
});

const GalleryRegistrar integrationsGalleries({QStringLiteral("IntegrationsSecretGallery")});

} // namespace
