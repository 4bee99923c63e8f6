/*
 * Chains the session's HTTP client to the API and the API to the repository through ref.watch, so
 * a changed client leads to a new API and repository. SelectedCompany watches nothing and stands
 * outside that chain.
 */
#include "features/integrations/data/integrations_providers.h"

#include "data/session/session_api_client_provider.h"

const Provider<IntegrationsApi> integrationsApiProvider("integrationsApiProvider", [](Ref& ref) {
    return std::make_shared<IntegrationsApi>(ref.watch(sessionApiClientProvider));
});

const Provider<IntegrationsRepository> integrationsRepositoryProvider("integrationsRepositoryProvider", [](Ref& ref) {
    return std::make_shared<IntegrationsRepository>(ref.watch(integrationsApiProvider));
});

const Provider<SelectedCompany> selectedCompanyIdProvider("selectedCompanyIdProvider", [](Ref&) {
    return std::make_shared<SelectedCompany>();
});
