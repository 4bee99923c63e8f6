#include "data/local/callback_context.h"

#include <QObject>

#include <memory>

QObject* callbackContextForCurrentThread()
{
    thread_local std::unique_ptr<QObject> context;
    if (!context)
        context = std::make_unique<QObject>();
    return context.get();
}
