#include "app/type_loader_requests.h"

#include <QCoreApplication>
#include <QEvent>

void serveTypeLoaderRequests()
{
    // The loader thread asks for a call by posting an event of this type to an object of the
    // UI thread; delivering only that type leaves every other queued event where it is.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::User);
}
