#include "app/load_app_fonts.h"

#include "core/logger/app_logger.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QResource>
#include <QSignalBlocker>
#include <QStringList>

#include <optional>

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

// Whether a Qt Quick window already holds items, whose texts were laid out with the fonts
// known before.
bool aWindowHoldsItems()
{
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow* window : windows) {
        const auto* quickWindow = qobject_cast<QQuickWindow*>(window);
        if (quickWindow && !quickWindow->contentItem()->childItems().isEmpty())
            return true;
    }
    return false;
}

bool registerFaces()
{
    // Each face added tells the application that the font database changed. A Qt Quick
    // window answers that at its next frame by dropping the thread's resolved fonts and
    // laying out every text it holds again. The window that start-up gives the module is
    // still empty here, so its first frame would lay out the whole first screen twice: while
    // no window holds items, the faces are added without that notice.
    std::optional<QSignalBlocker> quiet;
    if (!aWindowHoldsItems())
        quiet.emplace(qGuiApp);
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
    quiet.reset();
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
