/*
 * Sets a process-wide default that an existing value, even an empty one, overrides.
 */
#include "app/prefer_qml_interpreter.h"

#include <QtGlobal>

void preferQmlInterpreter()
{
    if (!qEnvironmentVariableIsSet("QV4_FORCE_INTERPRETER"))
        qputenv("QV4_FORCE_INTERPRETER", "1");
}
