#pragma once

#include "core/providers/provider_container.h"

/// Whether this device held a saved session when the program started, read from the
/// settings store before the interface is built. While restore confirms the session, the
/// shell builds the user's screens (the conversation list) at once when one is saved; a
/// start without one builds them only once a user signs in. Until start-up has read the
/// store (and where nobody reads it, as in screen tests) a saved session is assumed.
struct StoredSessionHint {
    bool sessionStored = true;
};

extern const Provider<StoredSessionHint> storedSessionHintProvider;
