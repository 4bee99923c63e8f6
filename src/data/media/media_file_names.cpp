#include "data/media/media_file_names.h"

#include <QCryptographicHash>

namespace MediaFileNames {

namespace {

bool hasDrivePrefix(const QString& name)
{
    return name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter() && name.at(0).unicode() < 128;
}

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
           c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
}

// The longest extension a local name keeps, in characters after the dot; a longer one is
// not a file type, and would push the name past kMaxLocalNameBytes.
constexpr qsizetype kMaxExtensionChars = 15;

// The cleaned extension when it is short enough to keep; empty otherwise.
QString keptExtension(const QString& extension)
{
    const QString clean = cleanExtension(extension);
    return clean.size() <= kMaxExtensionChars ? clean : QString();
}

// The name cut to at most `room` bytes of UTF-8 between whole characters, keeping its
// extension when that is short.
QString shortenedLocalName(const QString& name, qsizetype room)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension = dot > 0 && name.size() - dot <= kMaxExtensionChars + 1 ? name.mid(dot) : QString();
    if (extension.toUtf8().size() * 2 > room)
        extension.clear();
    const QStringView stem = QStringView(name).left(name.size() - extension.size());
    qsizetype left = room - extension.toUtf8().size();
    QString kept;
    for (qsizetype i = 0; i < stem.size();) {
        const qsizetype width = stem.at(i).isHighSurrogate() && i + 1 < stem.size() && stem.at(i + 1).isLowSurrogate() ? 2 : 1;
        const qsizetype bytes = stem.mid(i, width).toUtf8().size();
        if (bytes > left)
            break;
        kept += stem.mid(i, width);
        left -= bytes;
        i += width;
    }
    return kept + extension;
}

} // namespace

QString cleanExtension(const QString& extension)
{
    QString e = extension;
    if (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    e = e.toLower();
    QString out;
    for (QChar c : std::as_const(e))
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            out += c;
    return out;
}

QString attachmentFileName(qint64 id, const QString& extension)
{
    const QString ext = keptExtension(extension);
    const QString base = QStringLiteral("file_") + QString::number(id);
    return ext.isEmpty() ? base : base + QLatin1Char('.') + ext;
}

QString audioFileName(qint64 id, const QString& extension)
{
    const QString ext = keptExtension(extension);
    return QStringLiteral("aud_") + QString::number(id) + QLatin1Char('.') + (ext.isEmpty() ? QStringLiteral("webm") : ext);
}

bool isPlainFileName(const QString& name)
{
    // A leading ":" names a file of Qt's resources, which QDir takes as an absolute path.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || hasDrivePrefix(name) ||
        name.startsWith(QLatin1Char(':')) || name.toUtf8().size() > kMaxLocalNameBytes)
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || isControl(c))
            return false;
    return true;
}

QString safeLocalName(const QString& name)
{
    if (isPlainFileName(name))
        return name;
    QString base = name;
    base = base.mid(std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (hasDrivePrefix(base))
        base.remove(0, 2);
    QString clean;
    for (QChar c : std::as_const(base))
        if (!isControl(c))
            clean += c;
    clean = clean.trimmed();
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    const QString prefix = QStringLiteral("media_") + digest;
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return prefix;
    return prefix + QLatin1Char('_') + shortenedLocalName(clean, kMaxLocalNameBytes - prefix.size() - 1);
}

} // namespace MediaFileNames
