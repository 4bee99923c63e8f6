/*
 * Takes a name's extension after dropping its folders: "a.b/Foto.TAR.GZ" gives "gz", "a.b/c" gives
 * nothing.
 */
#include "features/chat/data/file_extension.h"

QString fileExtension(const QString& name)
{
    const QString base = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    return base.mid(dot + 1).toLower();
}
