/*
 * Defines the provider with a factory that depends on no other provider.
 */
#include "features/chat/data/messages_repository_provider.h"

const Provider<InterruptedSendsClaim> interruptedSendsClaimProvider("interruptedSendsClaimProvider", [](Ref&) {
    return std::make_shared<InterruptedSendsClaim>();
});
