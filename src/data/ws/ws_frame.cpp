#include "data/ws/ws_frame.h"

#include "core/logger/app_logger.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Whether the first character past JSON white space opens an object.
bool startsAnObject(const QByteArray& utf8)
{
    for (const char c : utf8)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return c == '{';
    return false;
}

} // namespace

std::optional<QJsonObject> readWsFrame(const QByteArray& utf8)
{
    // Nearly every frame is one JSON object: read as it is. Anything else (or an object
    // that does not parse) takes the path below, which tells the cases apart.
    if (startsAnObject(utf8)) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
        if (error.error == QJsonParseError::NoError && document.isObject())
            return document.object();
    }
    // Wrapping the frame in a list lets any single JSON value through the parser, so
    // that a number or a list is told apart from broken JSON.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson("[" + utf8 + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
        const QString reason = error.error != QJsonParseError::NoError ? error.errorString()
                                                                       : QStringLiteral("the frame holds no single JSON value");
        AppLogger::instance().w(QStringLiteral("[ws] parse error"), reason);
        return std::nullopt;
    }
    const QJsonValue value = document.array().first();
    if (!value.isObject()) {
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        AppLogger::instance().d(QStringLiteral("[ws] ignored non-map payload: ") +
                                QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2)));
        return std::nullopt;
    }
    return value.toObject();
}
