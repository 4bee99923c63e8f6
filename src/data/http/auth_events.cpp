/*
 * Supplies the shared AuthEvents object, which needs no other provider.
 */
#include "data/http/auth_events.h"

const Provider<AuthEvents> authEventsProvider("authEventsProvider", [](Ref&) { return std::make_shared<AuthEvents>(); });
