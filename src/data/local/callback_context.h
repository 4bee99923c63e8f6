#pragma once

#include <coroutine>

class QObject;

/// An object of the calling thread through which the database worker hands results back
/// to that thread (queued calls run in the thread of their context object). It lives as
/// long as the thread, so a result can be delivered even after the database or watch it
/// came from is gone, and a receiver may delete that database or watch while handling it.
QObject* callbackContextForCurrentThread();

/// Resumes `awaiting` in the thread of `context` (an object from
/// callbackContextForCurrentThread), after what was queued to that thread before: one
/// event, with nothing else allocated on the way. Callable from any thread.
void resumeInContext(QObject* context, std::coroutine_handle<> awaiting);
