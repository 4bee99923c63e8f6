#pragma once

#include "core/providers/provider_container.h"

#include <QCoro/QCoroTask>

#include <functional>

/// Fetches the sidebar again, for a screen that changed what it shows (a group created, a
/// member removed, a group left).
///
/// The sidebar's repository sits beside the screens that ask for it, so start-up installs
/// the real one (`installSidebarRefresh`, app); until then a refresh does nothing.
struct SidebarRefresh {
    std::function<QCoro::Task<>()> run;
};

extern const Provider<SidebarRefresh> sidebarRefreshProvider;
