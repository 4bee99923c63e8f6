#pragma once

namespace kova::host {

class HostPlatform;

/// The program's version as people read it ("1.45.02+53") and as numbers ("1.45.2.53").
const char* hostVersionDisplay();
const char* hostVersionNumeric();

/// Settings that must be in place before the QGuiApplication exists: per-monitor scale
/// factors are used as they are (150 % stays 1.5), and the program's name and version are
/// what the application reads as its package information.
void prepareApplicationIdentity();

/// The report viewer's web engine loads from its own module on first use, long after the
/// QGuiApplication exists; what the engine needs set before that (shared OpenGL contexts, a
/// graphics API it can draw with) is set here, without linking the engine. Before the
/// QGuiApplication exists.
void prepareWebEngineStart();

/// The whole life of the program: single-instance guard, console, UI thread, engine project
/// with the arguments, the top-level window with the engine and its platform services, the
/// event loop. Returns the exit code: 0 after a normal run, 1 for a second instance or a
/// window (or engine) that could not be created.
int runHostProgram(HostPlatform& platform, int& argc, char** argv);

} // namespace kova::host
