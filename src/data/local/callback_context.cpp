#include "data/local/callback_context.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <memory>

namespace {

const QEvent::Type kResumeType = static_cast<QEvent::Type>(QEvent::registerEventType());

// The one event that resumes a coroutine: posted like a queued call, so it keeps its place
// among the thread's other queued calls, but without a slot object to make and call.
struct ResumeEvent final : QEvent {
    explicit ResumeEvent(std::coroutine_handle<> awaiting)
        : QEvent(kResumeType)
        , awaiting(awaiting)
    {
    }
    std::coroutine_handle<> awaiting;
};

struct ThreadContext final : QObject {
    bool event(QEvent* e) override
    {
        if (e->type() != kResumeType)
            return QObject::event(e);
        static_cast<ResumeEvent*>(e)->awaiting.resume();
        return true;
    }
};

} // namespace

QObject* callbackContextForCurrentThread()
{
    thread_local std::unique_ptr<QObject> context;
    if (!context)
        context = std::make_unique<ThreadContext>();
    return context.get();
}

void resumeInContext(QObject* context, std::coroutine_handle<> awaiting)
{
    QCoreApplication::postEvent(context, new ResumeEvent(awaiting));
}
