#pragma once

#include <QList>
#include <QString>

/// The three numbers that decide a version's order. Build metadata ("+53") and
/// pre-release labels ("-beta") are ignored, an optional leading "v" is dropped, each
/// dot-separated piece counts by its leading decimal digits (none, or more than a 64-bit
/// integer holds, count as 0), and missing pieces are 0: "1.45.02+53" gives 1, 45, 2.
QList<qint64> semverCoreParts(const QString& version);

/// True when version `a` is greater than version `b` by their core parts.
bool semverGreater(const QString& a, const QString& b);
