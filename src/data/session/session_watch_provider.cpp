/*
 * Creates the watch without dependencies, in its initial Unknown phase.
 */
#include "data/session/session_watch_provider.h"

const Provider<SessionWatch> sessionWatchProvider("sessionWatchProvider",
                                                  [](Ref&) { return std::make_shared<SessionWatch>(); });
