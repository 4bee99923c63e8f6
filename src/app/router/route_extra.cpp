/*
 * Checks a navigation's extra value against the type its route expects and brings text maps to one
 * form.
 */
#include "app/router/route_extra.h"

#include <QMetaType>
#include <QVariantHash>
#include <QVariantMap>

bool routeExtraFits(const QVariant& extra, RouteExtraKind kind)
{
    if (!extra.isValid())
        return false;
    const QMetaType type = extra.metaType();
    switch (kind) {
    case RouteExtraKind::None:
        return false;
    case RouteExtraKind::Call:
        // An exact name comparison: a pointer's type name would be "Call*", which does not fit.
        return qstrcmp(type.name(), "Call") == 0;
    case RouteExtraKind::TextMap:
        return type == QMetaType::fromType<QVariantMap>() || type == QMetaType::fromType<QVariantHash>();
    case RouteExtraKind::Text:
        return type == QMetaType::fromType<QString>();
    case RouteExtraKind::SharedItemList:
        return qstrcmp(type.name(), "QList<SharedItem>") == 0;
    }
    return false;
}

QVariant routeExtraValue(const QVariant& extra, RouteExtraKind kind)
{
    if (!routeExtraFits(extra, kind))
        return {};
    // Screens then handle one map type only; the copy also orders the entries by key.
    if (kind == RouteExtraKind::TextMap && extra.metaType() == QMetaType::fromType<QVariantHash>()) {
        const QVariantHash hash = extra.toHash();
        QVariantMap map;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    // The other fitting kinds pass through with their type unchanged.
    return extra;
}
