#include "core/version/app_version_provider.h"

#ifndef KOVA_VERSION_DISPLAY
#error "KOVA_VERSION_DISPLAY must be defined by the build"
#endif

QString appVersionText()
{
    return QStringLiteral(KOVA_VERSION_DISPLAY);
}

const Provider<QString> appVersionProvider("appVersionProvider",
                                           [](Ref&) { return std::make_shared<QString>(appVersionText()); });
