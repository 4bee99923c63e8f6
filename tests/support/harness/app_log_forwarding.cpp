// Linked into every test program (see tests/CMakeLists.txt), not into the support library.
//
// A release build of the application prints no log line. In a test program the lines still
// reach Qt's message handler, at the same level and under the same "kova" category as a
// development build prints them, so QTest::ignoreMessage, LogCapture and a test's own
// message handler see the same lines whatever the build type.

#include "core/logger/app_logger.h"

#include <QtGlobal>

namespace {

void forwardAppLogToQt()
{
    if constexpr (!AppLogger::enabled()) {
        AppLogger::instance().setObserver(&AppLogger::printToQt);
    }
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(forwardAppLogToQt)
