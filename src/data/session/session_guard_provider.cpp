/*
 * Makes a guard over the current generation, drops it when the generation advances and ends it on
 * disposal.
 */
#include "data/session/session_guard_provider.h"

#include "data/session/session_generation_provider.h"

const Provider<SessionGuard> sessionGuardProvider("sessionGuardProvider", [](Ref& ref) {
    const std::shared_ptr<SessionGeneration> generation = ref.read(sessionGenerationProvider);
    ref.invalidateOn(generation.get(), &SessionGeneration::advanced);
    auto guard = std::make_shared<SessionGuard>(generation);
    // The raw pointer keeps this callback from owning the guard.
    ref.onDispose([guard = guard.get()] { guard->end(); });
    return guard;
});
