#include "app/load_app_fonts.h"

#include "core/logger/app_logger.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>
#include <QStringList>

namespace {

const char* const kFaces[] = {
    "Nunito_400Regular.ttf", "Nunito_500Medium.ttf", "Nunito_600SemiBold.ttf",
    "Nunito_700Bold.ttf",    "Nunito_800ExtraBold.ttf",
};

// The icon glyphs of AppIcon, registered once here instead of a font loader per icon.
const char* const kIconFace = "MaterialIcons-Regular.ttf";

// Registers a bundled face from its bytes in the program's resources. Given the file's
// name, the font database would read the file into memory, and the font engine read it a
// second time when the face is first drawn; given the bytes of an entry stored
// uncompressed, neither copies it (a compressed entry is inflated once).
bool addBundledFace(const QString& path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return false;
    const QByteArray bytes = resource.compressionAlgorithm() == QResource::NoCompression
        ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
        : resource.uncompressedData();
    return QFontDatabase::addApplicationFontFromData(bytes) >= 0;
}

bool registerFaces()
{
    const QString iconPath = QStringLiteral(":/qt/qml/Kova/assets/fonts/") + QLatin1String(kIconFace);
    if (!addBundledFace(iconPath))
        AppLogger::instance().w(QStringLiteral("[tema] fonte não carregada: ") + iconPath);
    bool any = false;
    for (const char* face : kFaces) {
        const QString path = QStringLiteral(":/qt/qml/Kova/assets/fonts/") + QLatin1String(face);
        if (!addBundledFace(path)) {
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
