#include "core/json/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A value's own compact text: written as the only element of an array, brackets removed.
QByteArray compact(const QJsonValue& value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

} // namespace

QByteArray orderedJsonObject(const QList<QPair<QString, QJsonValue>>& members)
{
    QByteArray out = "{";
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            out += ',';
        out += compact(QJsonValue(members[i].first)) + ':' + compact(members[i].second);
    }
    return out + '}';
}
