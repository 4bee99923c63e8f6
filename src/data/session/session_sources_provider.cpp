/*
 * Creates the object that carries the stop signal, without any dependency.
 */
#include "data/session/session_sources_provider.h"

const Provider<SessionSources> sessionSourcesProvider("sessionSourcesProvider",
                                                      [](Ref&) { return std::make_shared<SessionSources>(); });
