#pragma once

#include <QString>

#include <stdexcept>

/// A failure of the cache database: a statement error (with SQLite's extended result
/// code), a database that could not be opened, or one that was closed.
class DatabaseException : public std::runtime_error {
public:
    explicit DatabaseException(const QString& message, int sqliteCode = 0)
        : std::runtime_error(message.toStdString())
        , m_sqliteCode(sqliteCode)
    {
    }

    QString message() const { return QString::fromUtf8(what()); }
    /// SQLite's extended result code, or 0 when the failure did not come from SQLite.
    int sqliteCode() const { return m_sqliteCode; }

private:
    int m_sqliteCode;
};
