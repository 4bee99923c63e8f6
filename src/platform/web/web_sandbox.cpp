#include "platform/web/web_sandbox.h"

#include "core/logger/app_logger.h"

#include <QtGlobal>

#include <unistd.h>

bool disableWebSandboxIfRoot()
{
    if (::geteuid() != 0)
        return false;
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return true;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    appLog().i(QStringLiteral("[relatorio] executando como root: sandbox do motor web desligado"));
    return true;
}
