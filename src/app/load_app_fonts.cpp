#include "app/load_app_fonts.h"

#include "core/logger/app_logger.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace {

const char* const kFaces[] = {
    "Nunito_400Regular.ttf", "Nunito_500Medium.ttf", "Nunito_600SemiBold.ttf",
    "Nunito_700Bold.ttf",    "Nunito_800ExtraBold.ttf",
};

// The icon glyphs of AppIcon, registered once here instead of a font loader per icon.
const char* const kIconFace = "MaterialIcons-Regular.ttf";

bool registerFaces()
{
    const QString iconPath = QStringLiteral(":/qt/qml/Kova/assets/fonts/") + QLatin1String(kIconFace);
    if (QFontDatabase::addApplicationFont(iconPath) < 0)
        AppLogger::instance().w(QStringLiteral("[tema] fonte não carregada: ") + iconPath);
    bool any = false;
    for (const char* face : kFaces) {
        const QString path = QStringLiteral(":/qt/qml/Kova/assets/fonts/") + QLatin1String(face);
        if (QFontDatabase::addApplicationFont(path) < 0) {
            AppLogger::instance().w(QStringLiteral("[tema] fonte não carregada: ") + path);
            continue;
        }
        any = true;
    }
    if (any) {
        QFont font = QGuiApplication::font();
        font.setFamilies({QStringLiteral("Nunito")});
        QGuiApplication::setFont(font);
    }
    return any;
}

} // namespace

bool loadAppFonts()
{
    static const bool loaded = registerFaces();
    return loaded;
}
