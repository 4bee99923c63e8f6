#pragma once

// The one entry point the host program calls after loading data/app.so.
// Shared by the host (which resolves the symbol) and the module (which exports it).

extern "C" {

/// Arguments after the program name, UTF-8, in order.
struct KovaModuleArgs {
    int argc;
    const char* const* argv;
};

/// Starts the application module inside the host's running QGuiApplication.
/// Returns 0 when the module started and will run inside the host's event loop,
/// non-zero when it could not start (the host then exits with code 1).
typedef int (*KovaModuleStartFn)(const KovaModuleArgs* args);

#define KOVA_MODULE_START_SYMBOL "kova_module_start"
}
