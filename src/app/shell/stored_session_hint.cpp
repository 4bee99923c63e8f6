/*
 * Defines the provider, whose factory makes the hint with its default value.
 */
#include "app/shell/stored_session_hint.h"

const Provider<StoredSessionHint> storedSessionHintProvider("storedSessionHintProvider",
                                                            [](Ref&) { return std::make_shared<StoredSessionHint>(); });
