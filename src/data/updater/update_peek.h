#pragma once

#include "data/updater/update_manifest.h"

/// The result of one update check.
struct UpdatePeek {
    bool available = false; // the manifest's version is greater than the running program's
    UpdateManifest manifest;
};
