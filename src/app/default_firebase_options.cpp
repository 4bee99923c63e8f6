/*
 * Meets a request for push settings with an exception naming the platform, so currentPlatform()
 * never returns normally.
 */
#include "app/default_firebase_options.h"

#include "core/errors/unsupported_operation_error.h"

FirebaseOptions DefaultFirebaseOptions::currentPlatform()
{
    throw UnsupportedOperationError(QStringLiteral("DefaultFirebaseOptions não suportado para ") + platformName()
                                    + QStringLiteral(". O Firebase só é inicializado em Android/iOS (ver main)."));
}

QString DefaultFirebaseOptions::platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    // Any system other than Windows and macOS is reported under this name.
    return QStringLiteral("linux");
#endif
}
