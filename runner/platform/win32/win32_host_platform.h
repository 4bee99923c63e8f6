#pragma once

#include "platform/host_platform.h"

#include <windows.h>

#include <memory>

namespace kova::host {

class EngineHostWindow;

/// Windows: a session-wide named mutex guards the single instance, a console is attached
/// when there is one, the UI thread is a single-threaded COM apartment, and the engine's view
/// lives in a plain Win32 top-level window.
class Win32HostPlatform final : public HostPlatform {
public:
    Win32HostPlatform();
    ~Win32HostPlatform() override;

    InstanceStatus acquireSingleInstance() override;
    void activateRunningInstance() override;
    void releaseSingleInstance() override;
    void attachConsole() override;
    void initializeUiThread() override;
    void releaseUiThread() override;
    // Qt's Windows font database reads the system's fonts through DirectWrite/GDI as it goes.
    void startFontWarmUp() override {}
    void finishFontWarmUp() override {}
    std::vector<std::string> commandLineArguments() const override;
    std::optional<std::string> icuDataFile(const std::string& dataDir) const override;
    bool createHostWindow(const std::string& title, LogicalPoint origin, LogicalSize size, EngineView& view) override;
    void destroyHostWindow() override;

private:
    HANDLE mutex_ = nullptr;
    bool comInitialized_ = false;
    std::unique_ptr<EngineHostWindow> window_;
};

/// Allocates a console for a program started without one and points the standard streams at it.
void AttachDebugConsole();

} // namespace kova::host
