#pragma once

#include <QString>

#include <optional>

/// A group image ready to send, or why it cannot be: exactly one of the two is set.
struct ImagemDataUrl {
    /// "data:<type>;base64,<bytes>"
    std::optional<QString> dataUrl;
    /// The message for the user.
    std::optional<QString> erro;
};
