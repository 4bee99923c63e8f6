#pragma once

// Loads fontconfig's configuration and font caches on a worker thread at the very start of
// the program, while the UI thread makes the application object, loads the module and makes
// its QML engine. The toolkit's font database, filled on the UI thread a little later, asks
// fontconfig for the same configuration (FcInit) and finds it loaded.
//
// Nothing waits for the worker. fontconfig's initialisation is thread-safe: a UI thread that
// asks before the worker has finished loads the configuration itself, fontconfig keeps the
// one that was ready first and frees the other, and both threads go on with the kept one.
// The worker only has to end before the application object does, whose font database
// releases fontconfig's configuration when it goes.

#include <functional>
#include <thread>

namespace kova::host {

class SystemFontWarmUp {
public:
    /// `load` is the work; tests pass their own.
    explicit SystemFontWarmUp(std::function<void()> load = loadFontConfiguration);
    ~SystemFontWarmUp();

    SystemFontWarmUp(const SystemFontWarmUp&) = delete;
    SystemFontWarmUp& operator=(const SystemFontWarmUp&) = delete;

    /// Starts the worker, once. When no thread can be started there is no warm-up: the
    /// toolkit loads the configuration itself, as it would anyway.
    void start();
    /// Waits for the worker to end; nothing to do when none was started.
    void finish();

    /// fontconfig's current configuration with its font caches, as the toolkit loads it.
    static void loadFontConfiguration();

private:
    std::function<void()> m_load;
    std::thread m_worker;
    bool m_started = false;
};

} // namespace kova::host
