#pragma once

#include <QLatin1StringView>

class QQmlEngine;

/// The program's own PNG pictures (`assets/images/` of the module), for QML as
/// "image://asset/<name>.png". Qt's image reader, asked for a picture by URL, first loads
/// every image-format plugin to ask whether it reads the file (the PDF one brings the PDF
/// engine along), and only then takes its built-in PNG reader; this provider reads with the
/// PNG reader alone, so a start that shows the brand icon loads no image plugin.
namespace AssetImages {

inline constexpr QLatin1StringView kProviderId{"asset"};

/// Adds the provider to `engine`.
void install(QQmlEngine* engine);

} // namespace AssetImages
