#pragma once

#include "platform/host_platform.h"
#include "platform/linux/system_font_warm_up.h"

#include <memory>

namespace kova::host {

class QuickHostWindow;
class SingleInstanceGuard;
class TitleBarTheme;

/// Linux: a lock file and local socket in the user's runtime folder guard the single
/// instance, the streams are the parent's already, and the engine's Qt Quick window is the
/// top-level window, its decoration following the desktop portal's colour scheme. fontconfig's
/// configuration loads on a worker while the UI thread starts (SystemFontWarmUp).
class LinuxHostPlatform final : public HostPlatform {
public:
    /// Takes the arguments as the process received them, before Qt has seen them.
    LinuxHostPlatform(int argc, const char* const* argv);
    /// For tests: the runtime folder and session key of the guard.
    LinuxHostPlatform(int argc, const char* const* argv, std::unique_ptr<SingleInstanceGuard> guard);
    ~LinuxHostPlatform() override;

    InstanceStatus acquireSingleInstance() override;
    void activateRunningInstance() override;
    void releaseSingleInstance() override;
    void attachConsole() override {}
    void initializeUiThread() override {}
    void releaseUiThread() override {}
    void startFontWarmUp() override { m_fontWarmUp.start(); }
    void finishFontWarmUp() override { m_fontWarmUp.finish(); }
    std::vector<std::string> commandLineArguments() const override { return m_arguments; }
    std::optional<std::string> icuDataFile(const std::string&) const override { return std::nullopt; }
    bool createHostWindow(const std::string& title, LogicalPoint origin, LogicalSize size, EngineView& view) override;
    void destroyHostWindow() override;

    QuickHostWindow* hostWindow() const { return m_window.get(); }

private:
    std::vector<std::string> m_arguments;
    std::unique_ptr<SingleInstanceGuard> m_guard;
    InstanceStatus m_status = InstanceStatus::Unguarded;
    std::unique_ptr<QuickHostWindow> m_window;
    std::unique_ptr<TitleBarTheme> m_theme;
    EngineView* m_view = nullptr;
    SystemFontWarmUp m_fontWarmUp; // fontconfig's configuration, loaded ahead of Qt's font database
};

} // namespace kova::host
