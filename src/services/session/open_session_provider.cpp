/*
 * Provides the OpenSession holder, which starts out without any objects.
 */
#include "services/session/open_session_provider.h"

const Provider<OpenSession> openSessionProvider("openSessionProvider", [](Ref&) { return std::make_shared<OpenSession>(); });
