#include "features/calls/data/calls_providers.h"

#include "data/http/sessionless_api_client_provider.h"
#include "data/session/session_api_client_provider.h"

const Provider<CallsApi> callsApiProvider("callsApiProvider", [](Ref& ref) {
    return std::make_shared<CallsApi>(ref.watch(sessionApiClientProvider));
});

const Provider<CallSignaling> callSignalingProvider("callSignalingProvider", [](Ref& ref) {
    return std::make_shared<CallSignaling>(ref.watch(sessionlessApiClientProvider));
});

const Provider<IceConfigApi> iceConfigApiProvider("iceConfigApiProvider", [](Ref& ref) {
    return std::make_shared<IceConfigApi>(ref.watch(sessionApiClientProvider));
});
