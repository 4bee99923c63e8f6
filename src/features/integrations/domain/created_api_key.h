#pragma once

#include <QString>

/// The answer to creating (or rotating) a key: the full secret of the new key, given by
/// the server only in this reply. It is shown once and never stored or logged.
struct CreatedApiKey {
    QString tokenOnce;
};
