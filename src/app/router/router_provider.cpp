/*
 * Builds the router with its default arguments, so no redirect or session needs passing here.
 */
#include "app/router/router_provider.h"

const Provider<Router> routerProvider("routerProvider", [](Ref&) { return std::make_shared<Router>(); });
