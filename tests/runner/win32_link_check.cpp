// Entry point for the Win32 compile check: links the whole Win32 layer the way the program
// uses it, with a view that never starts. Built, never run.

#include "platform/engine_view.h"
#include "platform/host_identity.h"
#include "platform/win32/win32_host_platform.h"

#include <windows.h>

namespace {

// Gives each function of the view interface an empty or failing body, so that a view can be passed
// to createHostWindow without any engine behind it.
class InertView final : public kova::host::EngineView {
public:
    bool create(int, int) override { return false; }
    bool registerService(std::string_view) override { return false; }
    bool run() override { return false; }
    std::uintptr_t nativeWindow() override { return 0; }
    void* toolkitWindow() override { return nullptr; }
    void embedInto(std::uintptr_t) override {}
    void setNextFrameCallback(std::function<void()>) override {}
    void forceRedraw() override {}
    void reloadSystemFonts() override {}
    void destroy() override {}
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    using namespace kova::host;
    Win32HostPlatform platform;
    // The guard is asked first: a second start ends here, before a console, the UI thread or a
    // window is set up.
    if (platform.acquireSingleInstance() == InstanceStatus::AlreadyRunning) {
        platform.activateRunningInstance();
        return 1;
    }
    platform.attachConsole();
    platform.initializeUiThread();
    InertView view;
    const bool created = platform.createHostWindow(KOVA_HOST_WINDOW_TITLE, {kWindowOriginX, kWindowOriginY},
                                                   {kWindowWidth, kWindowHeight}, view);
    const auto arguments = platform.commandLineArguments();
    // Takes the setup down in reverse order. The view is declared after the platform and so
    // destroyed before it, which is why the window using that view has to go here.
    platform.destroyHostWindow();
    platform.releaseUiThread();
    platform.releaseSingleInstance();
    return created && !arguments.empty() ? 0 : 1;
}
