// The demo server's integrations panel: "demo" may open it, and company 7 has keys, bots,
// webhooks and usage.

#include "support/fake_server/fake_data_demo.h"
#include "support/fake_server/fake_integrations_endpoints.h"
#include "support/fake_server/fake_server_state.h"

void seedDemoIntegrations(FakeServerState& state)
{
    if (FakeAccount* demo = state.auth.find(QStringLiteral("demo")))
        demo->painelIntegracao = true;
    seedFakeIntegrationsCompany(state, 7);
}
