#pragma once

#include "features/integrations/domain/created_api_key.h"

#include <QString>

#include <optional>

/// The outcome of rotating a key: the new key (created first), and, when revoking the old
/// key failed afterwards, why; the old key is then still active.
struct KeyRotation {
    CreatedApiKey created;
    std::optional<QString> revocationError;
};
