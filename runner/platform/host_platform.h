#pragma once

// What the host program needs from the operating system, in plain C++ so that the Win32
// implementation builds without Qt. The start-up sequence in host_program.cpp drives it.

#include <optional>
#include <string>
#include <vector>

namespace kova::host {

class EngineView;

struct LogicalPoint {
    int x = 0;
    int y = 0;
};

struct LogicalSize {
    int width = 0;
    int height = 0;
};

enum class InstanceStatus {
    First,          ///< this process holds the single-instance guard
    AlreadyRunning, ///< another process of this session holds it
    Unguarded,      ///< the guard could not be set up; run without it
};

class HostPlatform {
public:
    virtual ~HostPlatform() = default;

    /// Takes the per-session single-instance guard. Never blocks on the other instance.
    virtual InstanceStatus acquireSingleInstance() = 0;
    /// Second instance: asks the running one to bring its window forward.
    virtual void activateRunningInstance() = 0;
    /// Gives the guard back at the end of a normal run.
    virtual void releaseSingleInstance() = 0;

    /// Connects the standard streams to a console where the platform needs it.
    virtual void attachConsole() = 0;

    /// Prepares and releases the UI thread's platform state (COM on Windows).
    virtual void initializeUiThread() = 0;
    virtual void releaseUiThread() = 0;

    /// Starts loading, on a worker thread, what the toolkit's font database reads from the
    /// system, so that its first use on the UI thread finds it loaded. Nothing waits for it.
    /// Before the QGuiApplication exists.
    virtual void startFontWarmUp() = 0;
    /// Waits for that worker to end. Before the QGuiApplication goes.
    virtual void finishFontWarmUp() = 0;

    /// The arguments after the program name, UTF-8, in order. One that cannot be
    /// converted is "" and keeps its place.
    virtual std::vector<std::string> commandLineArguments() const = 0;

    /// The ICU data file inside `dataDir` where the platform ships one.
    virtual std::optional<std::string> icuDataFile(const std::string& dataDir) const = 0;

    /// Creates the top-level window (hidden), starts the engine view in it, registers the
    /// platform services and makes the window visible once the view has drawn its first
    /// frame. False when the window, the engine or its root view cannot be created; no
    /// window has been shown then.
    virtual bool createHostWindow(const std::string& title, LogicalPoint origin, LogicalSize size, EngineView& view) = 0;

    /// Releases the engine view and the window after the event loop has ended.
    virtual void destroyHostWindow() = 0;
};

} // namespace kova::host
