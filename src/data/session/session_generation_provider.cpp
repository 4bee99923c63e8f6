/*
 * Creates the generation counter, starting at 0, with no dependency that could rebuild it.
 */
#include "data/session/session_generation_provider.h"

const Provider<SessionGeneration> sessionGenerationProvider("sessionGenerationProvider",
                                                            [](Ref&) { return std::make_shared<SessionGeneration>(); });
