#pragma once

/// Runs, on the UI thread, the calls that the QML engine's loader thread is waiting for.
///
/// While it imports a module with a plugin, the loader thread stops until the UI thread has
/// run that plugin's set-up for the engine. The UI thread runs those calls from its event
/// loop, or while it waits for a load itself; start-up steps run before the event loop
/// starts, so between its steps start-up calls this, and the loader goes on with the
/// modules while the next step runs. It runs nothing else that is queued.
void serveTypeLoaderRequests();
