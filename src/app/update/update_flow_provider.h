#pragma once

#include "app/update/update_flow.h"
#include "core/providers/provider_container.h"

/// The update dialogs' state of the application, over the updater, the available flag and
/// the download controller.
extern const Provider<UpdateFlow> updateFlowProvider;
