#include "features/chat/domain/attachment_kinds.h"

#include <QRegularExpression>
#include <QStringList>

QString AttachmentKinds::extensaoDoAnexo(const std::optional<QString>& name)
{
    static const QRegularExpression extension(QStringLiteral("\\.([a-z0-9]{1,8})$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = extension.match(name.value_or(QString()).trimmed());
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool AttachmentKinds::ehAnexoDeVideo(const std::optional<QString>& name, const std::optional<QString>& mime)
{
    const QString m = mime.value_or(QString()).toLower().trimmed();
    if (m.startsWith(QLatin1String("audio/")) || m.startsWith(QLatin1String("image/")))
        return false;
    static const QStringList videoExtensions{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                             QStringLiteral("webm"), QStringLiteral("3gp"), QStringLiteral("mkv"),
                                             QStringLiteral("avi")};
    return videoExtensions.contains(extensaoDoAnexo(name));
}

bool AttachmentKinds::isPdfLike(const std::optional<QString>& name, const std::optional<QString>& mime)
{
    return mime.value_or(QString()).toLower() == QLatin1String("application/pdf")
        || name.value_or(QString()).toLower().endsWith(QLatin1String(".pdf"));
}

bool AttachmentKinds::isHtmlAttachment(const std::optional<QString>& name, const std::optional<QString>& mime)
{
    const QString m = mime.value_or(QString()).toLower();
    if (m == QLatin1String("text/html") || m.startsWith(QLatin1String("text/html;")))
        return true;
    const QString n = name.value_or(QString()).toLower();
    return n.endsWith(QLatin1String(".html")) || n.endsWith(QLatin1String(".htm"));
}
