/*
 * Parses the bytes as given and, only on illegal UTF-8, again after decoding and re-encoding them;
 * the error reported is the last parse's.
 */
#include "core/json/json_bytes.h"

#include <QJsonParseError>
#include <QString>

QJsonDocument parseJsonBytes(const QByteArray& bytes, QJsonParseError* error)
{
    QJsonParseError parseError{};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error == QJsonParseError::IllegalUTF8String)
        document = QJsonDocument::fromJson(QString::fromUtf8(bytes).toUtf8(), &parseError);
    if (error)
        *error = parseError;
    return document;
}
