/*
 * Builds the ringback and awake services of the in-call screen. The ringback service gets a
 * factory for its tone, and the awake service gets a callback that switches the wake lock.
 */
#include "features/calls/data/call_screen_providers.h"

#include "core/async/detached.h"
#include "features/calls/data/ringback_tone_padrao.h"
#include "platform/power/screen_wake_lock_provider.h"

const Provider<CallRingbackService> callRingbackProvider("callRingbackProvider", [](Ref& ref) {
    auto service = std::make_shared<CallRingbackService>([] { return std::make_unique<RingbackTonePadrao>(); });
    // Disposal releases the tone; the service stays alive until that is done.
    ref.onDispose([service] {
        detached([service] { return service->dispose(); }, QStringLiteral("[call] ringback dispose"));
    });
    return service;
});

const Provider<CallScreenAwakeService> callScreenAwakeProvider("callScreenAwakeProvider", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    // The lock's provider is read at each switch rather than once at build time. The callback
    // keeps a plain pointer, so the container must outlive the service.
    return std::make_shared<CallScreenAwakeService>([container](bool on) {
        return container->read(screenWakeLockProvider)->setHeld(on, QStringLiteral("Chamada em curso"));
    });
});
