/*
 * Builds the shared FrequentesApi on the client obtained by watching sessionApiClientProvider.
 */
#include "features/forward/data/frequentes_api_provider.h"

#include "data/session/session_api_client_provider.h"

const Provider<FrequentesApi> frequentesApiProvider("frequentesApiProvider", [](Ref& ref) {
    return std::make_shared<FrequentesApi>(ref.watch(sessionApiClientProvider));
});
