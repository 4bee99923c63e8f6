/*
 * Builds JSON objects as text, member by member, so that their order survives. A member's value
 * becomes compact text when the member is constructed, nested objects included, and
 * orderedJsonObject then only joins the pieces.
 */
#include "core/json/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A value's own compact text: written as the only element of an array, brackets removed.
QByteArray compact(const QJsonValue& value)
{
    // QJsonDocument takes only an array or an object as its root, hence the wrapping: the text a
    // is written as ["a"], and cutting one byte from both ends leaves "a", quoted and escaped.
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

} // namespace

OrderedJsonMember::OrderedJsonMember(const QString& key, const QJsonValue& value)
    : key(key)
    , valueText(compact(value))
{
}

OrderedJsonMember::OrderedJsonMember(const QString& key, const QList<OrderedJsonMember>& object)
    : key(key)
    , valueText(orderedJsonObject(object))
{
}

QByteArray orderedJsonObject(const OrderedJsonMembers& members)
{
    QByteArray out = "{";
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            out += ',';
        // The key goes through compact() for its quotes and escapes; valueText is JSON already and
        // would be broken by a second escaping.
        out += compact(QJsonValue(members[i].key)) + ':' + members[i].valueText;
    }
    return out + '}';
}

QJsonObject toJsonObject(const OrderedJsonMembers& members)
{
    return QJsonDocument::fromJson(orderedJsonObject(members)).object();
}
