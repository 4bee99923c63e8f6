#pragma once

#include "features/calls/domain/call.h"

#include <QString>

#include <optional>

/// What the parts of the mesh engine share about the one current call. The engine owns it;
/// its parts read it, and a continuation that finds another generation after a wait stops.
struct MeshCallContext {
    std::optional<Call> call;
    bool isCaller = false;
    QString me;
    CallKind kind = CallKind::Audio;
    /// Counts starts and hang-ups.
    quint64 generation = 0;
    /// A peer connection reached "connected" (the poll slows down).
    bool connected = false;
    bool tearingDown = false;

    bool isCurrent(quint64 generationThen) const { return generation == generationThen && call.has_value(); }
};
