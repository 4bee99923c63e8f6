#pragma once

#include <QString>

/// How a column is stored: 64-bit integers, texts, or booleans (integers restricted to
/// 0 and 1 by a column check).
enum class SqlType { Integer, Text, Boolean };

/// One column of a cache table.
struct ColumnDefinition {
    const char* name;  // SQL name
    const char* field; // name in the row type and the write object
    SqlType type;
    bool nullable;
    const char* defaultSql = nullptr; // SQL literal, or none
    int since = 1;                    // schema version whose upgrade adds the column
    bool autoIncrementKey = false;    // "PRIMARY KEY AUTOINCREMENT" in the column itself

    bool hasDefault() const { return defaultSql != nullptr; }

    /// The column's definition as CREATE TABLE and ADD COLUMN take it, for example
    /// "is_muted" INTEGER NOT NULL DEFAULT 0 CHECK ("is_muted" IN (0, 1)).
    QString definitionSql() const
    {
        const QString quoted = QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
        QString sql = quoted + (type == SqlType::Text ? QStringLiteral(" TEXT") : QStringLiteral(" INTEGER"));
        sql += nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
        if (autoIncrementKey)
            sql += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        if (defaultSql)
            sql += QStringLiteral(" DEFAULT ") + QLatin1String(defaultSql);
        if (type == SqlType::Boolean)
            sql += QStringLiteral(" CHECK (") + quoted + QStringLiteral(" IN (0, 1))");
        return sql;
    }
};
