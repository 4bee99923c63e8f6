#pragma once

#include "app/router/route_definition.h"

#include <QVariant>

/// True when `extra` holds a value of the type `kind` asks for.
///
/// `Call` and `SharedItem` belong to the calls and share features; the router does not
/// depend on them and recognises them by their registered type names ("Call",
/// "QList<SharedItem>"), so callers must pass the values themselves
/// (`QVariant::fromValue(call)`), not pointers or wrappers.
bool routeExtraFits(const QVariant& extra, RouteExtraKind kind);

/// The extra as the route wants it: a QVariantHash becomes a QVariantMap; a value that does
/// not fit gives an invalid QVariant.
QVariant routeExtraValue(const QVariant& extra, RouteExtraKind kind);
