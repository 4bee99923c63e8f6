#pragma once

#include "core/providers/provider_container.h"
#include "features/integrations/data/integrations_api.h"
#include "features/integrations/data/integrations_repository.h"
#include "features/integrations/data/selected_company.h"

/// The integration endpoints over the session's HTTP client (rebuilt with each session).
extern const Provider<IntegrationsApi> integrationsApiProvider;
/// The integrations repository over the API.
extern const Provider<IntegrationsRepository> integrationsRepositoryProvider;
/// The company in scope of the integration screens; none at start.
extern const Provider<SelectedCompany> selectedCompanyIdProvider;
