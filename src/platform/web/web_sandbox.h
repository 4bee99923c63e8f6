#pragma once

/// The web engine refuses to start as root with its sandbox on. When the effective user is
/// root, switches the sandbox off (and logs it) through the engine's environment variable,
/// which the engine reads when it starts; answers whether the sandbox is off. Needs nothing
/// of the engine itself, so the report viewer calls it before the engine's module loads.
bool disableWebSandboxIfRoot();
