#include "core/user/avatar_address.h"

#include <QByteArray>
#include <QUrl>

std::optional<QString> avatarAddress(const QString& serverBase, const QString& userName)
{
    if (userName.isEmpty())
        return std::nullopt;
    QByteArray encoded = QUrl::toPercentEncoding(userName, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    const QString base = serverBase.endsWith(QLatin1Char('/')) ? serverBase.chopped(1) : serverBase;
    return base + QStringLiteral("/api/serve_avatar.php?user=") + QString::fromLatin1(encoded);
}
