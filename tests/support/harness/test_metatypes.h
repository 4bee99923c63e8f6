#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// Value types that several tests put in QtTest data tables, declared once.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)
