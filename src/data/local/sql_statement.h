#pragma once

#include "core/text/packed_texts.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace SQLite {
class Database;
}

/// One prepared statement, kept for reuse by the worker: binding, stepping and reading
/// columns straight from SQLite, without intermediate objects per value (page reads and
/// ingest run through here many thousand times a second).
class SqlStatement {
public:
    SqlStatement(SQLite::Database& db, const QString& sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bindText(int index, QStringView text);
    void bindNull(int index);

    /// Advances to the next result row: true on a row, false when done; throws on failure.
    bool step();
    /// Runs the statement to its end and gives the number of rows it changed.
    int exec();
    /// Ends the current run (releasing its read) so the statement can run again.
    void reset() noexcept;

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    bool isInteger(int column) const;
    bool isReal(int column) const;
    bool isText(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    /// A text column. Short values that repeat in a column (statuses, types, user names)
    /// come back as shared copies of the value read before, sparing an allocation each;
    /// other texts of up to some hundred bytes share blocks with the texts read before them
    /// (see PackedTexts).
    QString text(int column) const;
    QByteArray blob(int column) const;
    /// The column's value into `out`; false (and `out` untouched) when it is null. Inline:
    /// a page of messages reads some thirty columns a row through these.
    bool readInt64(int column, qint64& out) const
    {
        // One call into SQLite fetches the value; the calls that follow only look at it.
        sqlite3_value* value = columnValue(column);
        if (isNullValue(value))
            return false;
        out = sqlite3_value_int64(value);
        return true;
    }
    bool readText(int column, QString& out) const
    {
        sqlite3_value* value = columnValue(column);
        if (isNullValue(value))
            return false;
        readText(column, value, out);
        return true;
    }
    /// The value of a column of the current row, to look at before reading it.
    sqlite3_value* columnValue(int column) const { return sqlite3_column_value(m_statement, column); }
    static bool isNullValue(sqlite3_value* value) { return sqlite3_value_type(value) == SQLITE_NULL; }
    /// The text of `value`, the value of `column` (not null) that columnValue gave.
    void readText(int column, sqlite3_value* value, QString& out) const
    {
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
        out = textOf(column, data, sqlite3_value_bytes(value));
    }

private:
    struct Recent {
        quint64 key; // quickKey of the bytes
        std::string bytes;
        QString text;
    };
    /// The recent texts of one column, and how often they served lately.
    struct Column {
        std::vector<Recent> recent;
        quint32 lookups = 0;
        quint32 hits = 0;
        quint32 skip = 0; // values read straight, without a lookup, before looking again
        size_t lastHit = 0; // the recent value that served last
    };
    // Bound texts up to this many characters are tried as plain ASCII first.
    static constexpr qsizetype kShortText = 64;
    static constexpr int kRecentLength = 32;
    static constexpr size_t kRecentPerColumn = 8;
    // A column whose values seldom repeat (ids, nonces) is read straight for a while.
    static constexpr quint32 kJudgedAfter = 64;
    static constexpr quint32 kStraightFor = 1024;

    QString textOf(int column, const char* data, int size) const;
    static quint64 quickKey(std::string_view bytes);
    [[noreturn]] void fail() const;
    void check(int rc) const;

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    std::vector<QByteArray> m_boundTexts; // per parameter, read by SQLite in place
    mutable std::vector<Column> m_columns; // per column
    mutable PackedTexts m_texts;
};
