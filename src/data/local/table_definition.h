#pragma once

#include "data/local/cache_table.h"
#include "data/local/column_definition.h"
#include "data/local/column_write.h"

#include <QString>
#include <QStringList>

#include <vector>

/// How an insert treats a row whose primary key exists already.
enum class InsertMode {
    Insert,           // fails on a conflict
    InsertOrReplace,  // replaces the stored row in full
    OnConflictUpdate, // updates the stored row with the written columns only
};

/// The description of one cache table: its SQL name, its columns in column order and its
/// primary key, and the SQL the cache derives from them. Every text here comes from the
/// definitions, never from data; values always travel as bound parameters.
class TableDefinition {
public:
    TableDefinition(CacheTable id, const char* name, std::vector<ColumnDefinition> columns, const char* primaryKey,
                    bool writableRowid = false);
    virtual ~TableDefinition() = default;
    TableDefinition(const TableDefinition&) = delete;
    TableDefinition& operator=(const TableDefinition&) = delete;

    CacheTable id() const { return m_id; }
    QString name() const { return QLatin1String(m_name); }
    const std::vector<ColumnDefinition>& columns() const { return m_columns; }
    /// The primary key column ("id", "row_id" or "key").
    QString primaryKey() const { return QLatin1String(m_primaryKey); }
    int columnIndex(const QString& name) const;

    /// True for a column that an insert must write: NOT NULL, without a default, and not
    /// the integer primary key (which SQLite assigns when it is left out).
    bool isRequired(int column) const;

    /// The problems of a write, each as "<field>: <reason>"; empty when the write is valid.
    QStringList validate(const ColumnWrites& writes, bool inserting) const;
    /// Throws InvalidDataException naming every problem of the write. A valid write is told
    /// apart on bit masks of its columns, without building anything.
    void requireValid(const ColumnWrites& writes, bool inserting) const;
    /// True when a write of these members is valid, told on bit masks alone: `present` has
    /// a bit per present member (by member index), `nulls` one per member present with
    /// null. False for an invalid write, and for a table too wide for the masks (whose
    /// writes requireValid checks in full).
    bool acceptsColumns(quint64 present, quint64 nulls, bool inserting) const;

    /// CREATE TABLE IF NOT EXISTS with every column in column order and the table-level key.
    QString createSql() const;
    /// ALTER TABLE ADD COLUMN with the column's full definition.
    QString addColumnSql(int column) const;
    /// "col1", "col2", ... in column order, for SELECT lists.
    QString selectList() const;
    /// SELECT of every column, in column order, from this table.
    QString selectSql() const;
    /// INSERT of the written columns; with OnConflictUpdate, the written columns other than
    /// the key are taken from the proposed row ("excluded").
    QString insertSql(const ColumnWrites& writes, InsertMode mode) const;
    /// UPDATE of the written columns other than the key, of the row whose key is written.
    QString updateSql(const ColumnWrites& writes) const;

    /// The SQL name of a member index; sync_state's write object has one more member, the
    /// row id, after its columns.
    QString columnName(int column) const;
    QString fieldName(int column) const;

private:
    CacheTable m_id;
    const char* m_name;
    std::vector<ColumnDefinition> m_columns;
    const char* m_primaryKey;
    bool m_writableRowid;
    // One bit per column, for tables of up to 64 columns (the quick check of a write).
    bool m_columnMasks = false;
    quint64 m_requiredColumns = 0;
    quint64 m_notNullColumns = 0;
};
