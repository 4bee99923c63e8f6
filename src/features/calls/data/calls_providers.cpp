/*
 * Builds the calls API, the signalling transport and the ICE list over the same session client.
 * They watch its provider instead of reading it once, so a new client brings new objects.
 */
#include "features/calls/data/calls_providers.h"

#include "data/session/session_api_client_provider.h"

const Provider<CallsApi> callsApiProvider("callsApiProvider", [](Ref& ref) {
    return std::make_shared<CallsApi>(ref.watch(sessionApiClientProvider));
});

const Provider<CallSignaling> callSignalingProvider("callSignalingProvider", [](Ref& ref) {
    return std::make_shared<CallSignaling>(ref.watch(sessionApiClientProvider));
});

const Provider<IceConfigApi> iceConfigApiProvider("iceConfigApiProvider", [](Ref& ref) {
    return std::make_shared<IceConfigApi>(ref.watch(sessionApiClientProvider));
});
