#pragma once

#include "core/providers/provider_container.h"

#include <QString>

/// The version of the running program as users see it (for example "1.45.02+53"),
/// shown by the desktop rail and the settings page. The build sets it once; every part
/// of the module that needs the version reads it here.
extern const Provider<QString> appVersionProvider;

/// The version text the build stamped into this module.
QString appVersionText();
