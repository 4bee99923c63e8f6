#pragma once

#include <QString>

/// The QML import folder of the module's QML plugins (the report viewer's web engine, the PDF
/// renderer, ...), built beside the module in "<data folder>/qml" and loaded the first time a
/// QML file imports them. Every engine that loads the module's screens adds it.
QString engineModulesImportPath(const QString& dataDir);
