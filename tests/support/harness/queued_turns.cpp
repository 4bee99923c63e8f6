#include "support/harness/queued_turns.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace kova::test {

void runQueuedTurns(int turns)
{
    QObject* app = QCoreApplication::instance();
    for (int turn = 0; turn < turns; ++turn) {
        bool ran = false;
        // A zero timer first (it fires after the zero timers started before it), then a
        // posted call (it runs after the events posted before it).
        QTimer::singleShot(0, app, [app, &ran] {
            QMetaObject::invokeMethod(app, [&ran] { ran = true; }, Qt::QueuedConnection);
        });
        while (!ran) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

} // namespace kova::test
