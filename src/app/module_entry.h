#pragma once

/* The boundary between the host program and the application module (data/app.so).
 *
 * Plain C, so that either side can be rebuilt without the other, and versioned: the host
 * states the version it was built against and the module refuses a host it does not
 * understand. The host calls, in this order and on its UI thread:
 *
 *   kova_module_create            once, after its QGuiApplication and window exist
 *   kova_module_register_service  once per platform service, in the host's fixed order
 *   kova_module_run               once: the module builds its root view in the window
 *   kova_module_destroy           once, before the host destroys the window
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KOVA_MODULE_ABI_VERSION 1u

typedef struct KovaModuleHostInfo {
    uint32_t abi_version;     /* KOVA_MODULE_ABI_VERSION the host was built with */
    uint32_t struct_size;     /* sizeof(KovaModuleHostInfo) on the host's side */
    int argc;                 /* number of arguments after the program name */
    const char* const* argv;  /* those arguments, UTF-8, in order; "" for one that could not be converted */
    const char* assets_dir;   /* UTF-8 path of the folder that holds the module's "assets/..." files */
    const char* icu_data_file;/* UTF-8 path of the ICU data file, or NULL where the platform has none */
    void* window;             /* the host's top-level QQuickWindow; the host owns it */
} KovaModuleHostInfo;

/* The module's state, opaque to the host. */
typedef struct KovaModule KovaModule;

/* Prepares the engine. NULL when the module cannot start with this host. */
typedef KovaModule* (*KovaModuleCreateFn)(const KovaModuleHostInfo* info);
/* Registers one platform service by name; 1 when the module has it, 0 when not. */
typedef int (*KovaModuleRegisterServiceFn)(KovaModule* module, const char* name);
/* Builds the root view inside the host's window; 0 on success, non-zero when it failed. */
typedef int (*KovaModuleRunFn)(KovaModule* module);
/* Releases the root view and the engine. NULL is allowed. */
typedef void (*KovaModuleDestroyFn)(KovaModule* module);

#define KOVA_MODULE_CREATE_SYMBOL "kova_module_create"
#define KOVA_MODULE_REGISTER_SERVICE_SYMBOL "kova_module_register_service"
#define KOVA_MODULE_RUN_SYMBOL "kova_module_run"
#define KOVA_MODULE_DESTROY_SYMBOL "kova_module_destroy"

#if defined(_WIN32)
#define KOVA_MODULE_EXPORT __declspec(dllexport)
#else
#define KOVA_MODULE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
}
#endif
