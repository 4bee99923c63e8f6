#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ThemeModes {
Q_NAMESPACE
QML_NAMED_ELEMENT(ThemeMode)

/// Which theme the user chose: always light, always dark, or the system's choice.
enum class ThemeMode { Light, Dark, System };
Q_ENUM_NS(ThemeMode)

} // namespace ThemeModes

using ThemeModes::ThemeMode;
