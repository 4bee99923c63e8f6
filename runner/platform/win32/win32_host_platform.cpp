/*
 * Gives the host its Windows side: the single-instance mutex, the console, COM on the UI thread
 * and the main window. The releases for the mutex, COM and the window reset what they held, so
 * repeating them does nothing. The destructor covers the window and the mutex handle; COM is left
 * to releaseUiThread, which must run on the thread that initialised it.
 */
#include "platform/win32/win32_host_platform.h"

#include "platform/host_identity.h"
#include "platform/win32/engine_host_window.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/window_activation.h"

#include <objbase.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace kova::host {

namespace {

constexpr const wchar_t kMutexName[] = L"" KOVA_HOST_MUTEX_NAME;
constexpr const wchar_t kWindowClassName[] = L"" KOVA_HOST_WINDOW_CLASS;
constexpr const wchar_t kWindowTitle[] = L"" KOVA_HOST_WINDOW_TITLE;

} // namespace

void AttachDebugConsole()
{
    if (!::AllocConsole())
        return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

Win32HostPlatform::Win32HostPlatform() = default;

Win32HostPlatform::~Win32HostPlatform()
{
    destroyHostWindow();
    if (mutex_)
        ::CloseHandle(mutex_);
}

InstanceStatus Win32HostPlatform::acquireSingleInstance()
{
    mutex_ = ::CreateMutexW(nullptr, TRUE, kMutexName);
    if (!mutex_)
        return InstanceStatus::Unguarded;
    // CreateMutexW succeeds for an existing mutex too; only the last error tells the cases apart,
    // so no other call may come between.
    return ::GetLastError() == ERROR_ALREADY_EXISTS ? InstanceStatus::AlreadyRunning : InstanceStatus::First;
}

void Win32HostPlatform::activateRunningInstance()
{
    HWND window = ::FindWindowW(kWindowClassName, kWindowTitle);
    if (!window)
        window = ::FindWindowW(nullptr, kWindowTitle);
    if (window)
        ActivateWindow(window);
    // After AlreadyRunning this process has the mutex open but does not own it, so the handle is
    // closed without ReleaseMutex.
    if (mutex_) {
        ::CloseHandle(mutex_);
        mutex_ = nullptr;
    }
}

void Win32HostPlatform::releaseSingleInstance()
{
    if (mutex_) {
        ::ReleaseMutex(mutex_);
        ::CloseHandle(mutex_);
        mutex_ = nullptr;
    }
}

void Win32HostPlatform::attachConsole()
{
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        AttachDebugConsole();
}

void Win32HostPlatform::initializeUiThread()
{
    // CoUninitialize must pair with a successful CoInitializeEx. S_FALSE, for COM already
    // initialised on this thread, counts as success and needs the pairing too.
    comInitialized_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void Win32HostPlatform::releaseUiThread()
{
    if (comInitialized_) {
        ::CoUninitialize();
        comInitialized_ = false;
    }
}

std::vector<std::string> Win32HostPlatform::commandLineArguments() const
{
    return ReadCommandLineArguments();
}

std::optional<std::string> Win32HostPlatform::icuDataFile(const std::string& dataDir) const
{
    return dataDir + "\\icudtl.dat";
}

bool Win32HostPlatform::createHostWindow(const std::string& title, LogicalPoint origin, LogicalSize size, EngineView& view)
{
    window_ = std::make_unique<EngineHostWindow>(view);
    if (!window_->CreateHostWindow(Utf8ToWide(title), {origin.x, origin.y}, {size.width, size.height}))
        return false;
    // Set only after creation succeeded, so a window destroyed because its creation failed does
    // not end the message loop.
    window_->SetQuitOnClose(true);
    return true;
}

void Win32HostPlatform::destroyHostWindow()
{
    window_.reset();
}

} // namespace kova::host
