#pragma once

#include "features/chat/domain/message.h"

#include <QString>

#include <optional>

/// The label above a forwarded message: "Encaminhada de: <name>" (or "Encaminhada" when the
/// name is unknown) and, when the message came from a group, "Grupo: <group>". The stored
/// origin is "<user>||<group>"; a display name, when the message carries one, stands in for
/// the user name. Both lines are cleaned for display.
struct ForwardedLabel {
    QString firstLine;
    QString groupLine; // empty: no second line

    /// The label of `message`; none when its origin is blank (a display name alone is not
    /// enough).
    static std::optional<ForwardedLabel> of(const Message& message);
};
