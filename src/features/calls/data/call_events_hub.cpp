/*
 * Creates the hub with no dependencies, since it merely carries signals between others.
 */
#include "features/calls/data/call_events_hub.h"

const Provider<CallEventsHub> callEventsHubProvider("callEventsHubProvider",
                                                    [](Ref&) { return std::make_shared<CallEventsHub>(); });
