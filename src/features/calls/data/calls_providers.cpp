#include "features/calls/data/calls_providers.h"

#include "data/http/api_client_provider.h"

const Provider<CallsApi> callsApiProvider("callsApiProvider", [](Ref& ref) {
    return std::make_shared<CallsApi>(ref.watch(apiClientProvider));
});

const Provider<CallSignaling> callSignalingProvider("callSignalingProvider", [](Ref& ref) {
    return std::make_shared<CallSignaling>(ref.watch(apiClientProvider));
});

const Provider<IceConfigApi> iceConfigApiProvider("iceConfigApiProvider", [](Ref& ref) {
    return std::make_shared<IceConfigApi>(ref.watch(apiClientProvider));
});
