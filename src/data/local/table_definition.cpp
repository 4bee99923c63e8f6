/*
 * Describes an SQLite table by its columns and derives from them its SQL texts and the checks on a
 * write. The constructor condenses the column rules into 64-bit masks; requireValid tries these
 * first, turns to the slower validate when they reject or cannot judge a write, and throws if that
 * finds a problem. Insert and update texts follow the order of the writes, so values have to be
 * bound in that order, while selects follow the column order.
 */
#include "data/local/table_definition.h"

#include "data/local/invalid_data_exception.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

} // namespace

TableDefinition::TableDefinition(CacheTable id, const char* name, std::vector<ColumnDefinition> columns,
                                 const char* primaryKey, bool writableRowid)
    : m_id(id)
    , m_name(name)
    , m_columns(std::move(columns))
    , m_primaryKey(primaryKey)
    , m_writableRowid(writableRowid)
    , m_columnMasks(m_columns.size() <= 64)
{
    if (!m_columnMasks)
        return;
    // Column i owns bit i, so column 3 is the value 8. A table of more than 64 columns has
    // returned above with its masks unset and is checked by validate alone.
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const quint64 bit = quint64(1) << i;
        if (isRequired(int(i)))
            m_requiredColumns |= bit;
        if (!m_columns[i].nullable)
            m_notNullColumns |= bit;
    }
}

int TableDefinition::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (name == QLatin1String(m_columns[i].name))
            return int(i);
    }
    return -1;
}

bool TableDefinition::isRequired(int column) const
{
    const ColumnDefinition& c = m_columns[size_t(column)];
    // SQLite assigns an integer primary key by itself, so an insert may leave it out.
    const bool integerKey = c.type == SqlType::Integer && QLatin1String(c.name) == QLatin1String(m_primaryKey);
    return !c.nullable && !c.hasDefault() && !integerKey && !c.autoIncrementKey;
}

QString TableDefinition::columnName(int column) const
{
    // An index past the last column means the implicit row id: in a table of 5 columns that is
    // index 5.
    if (column >= int(m_columns.size()))
        return QStringLiteral("rowid");
    return QLatin1String(m_columns[size_t(column)].name);
}

QString TableDefinition::fieldName(int column) const
{
    if (column >= int(m_columns.size()))
        return QStringLiteral("rowid");
    return QLatin1String(m_columns[size_t(column)].field);
}

QStringList TableDefinition::validate(const ColumnWrites& writes, bool inserting) const
{
    // Runs for every row written: a valid write builds nothing (no allocation for a table of
    // up to 64 columns, and a problem is worded only when there is one).
    QStringList problems;
    QVarLengthArray<bool, 64> present(qsizetype(m_columns.size()));
    std::fill(present.begin(), present.end(), false);
    for (const ColumnWrite& w : writes) {
        if (w.column >= int(m_columns.size())) {
            // The row id has no entry in `present`, so it is skipped here whether or not the table
            // accepts it.
            if (!m_writableRowid)
                problems << fieldName(w.column) + QStringLiteral(": not a member of this table");
            continue;
        }
        present[w.column] = true;
        // The monostate alternative is a written NULL, which differs from a column that is not
        // written at all.
        if (!m_columns[size_t(w.column)].nullable && std::holds_alternative<std::monostate>(w.value))
            problems << fieldName(w.column) + QStringLiteral(": null in a column that does not accept null");
    }
    // An update may leave required columns out, since the stored row already has them.
    if (inserting) {
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (!present[qsizetype(i)] && isRequired(int(i)))
                problems << fieldName(int(i)) + QStringLiteral(": a required value is missing");
        }
    }
    return problems;
}

void TableDefinition::requireValid(const ColumnWrites& writes, bool inserting) const
{
    quint64 present = 0;
    quint64 nulls = 0;
    bool masked = m_columnMasks;
    for (const ColumnWrite& w : writes) {
        // Such an index has no bit in the mask, and shifting a 64-bit value by 64 or more is
        // undefined, so the write is left to validate.
        if (w.column < 0 || w.column >= 64) {
            masked = false;
            break;
        }
        const quint64 bit = quint64(1) << w.column;
        present |= bit;
        if (std::holds_alternative<std::monostate>(w.value))
            nulls |= bit;
    }
    // A rejection here is not yet an error: the masks cannot word a reason, so validate decides
    // and names the problems.
    if (masked && acceptsColumns(present, nulls, inserting))
        return;
    const QStringList problems = validate(writes, inserting);
    if (!problems.isEmpty()) {
        throw InvalidDataException(QStringLiteral("Invalid data for %1: %2").arg(name(), problems.join(QStringLiteral("; "))));
    }
}

bool TableDefinition::acceptsColumns(quint64 present, quint64 nulls, bool inserting) const
{
    if (!m_columnMasks)
        return false;
    // A member past the columns is the row id, which only sync_state's write object has.
    const quint64 columns = m_columns.size() == 64 ? ~quint64(0) : (quint64(1) << m_columns.size()) - 1;
    // Five columns give the mask 31, so a write at index 5 sets bit 32 and lies outside it.
    if ((present & ~columns) && !m_writableRowid)
        return false;
    // With a required mask of 1 and a present mask of 4, 1 & ~4 leaves 1: an insert is refused
    // because column 0 is missing, while an update passes.
    return !(nulls & m_notNullColumns) && (!inserting || !(m_requiredColumns & ~present));
}

QString TableDefinition::createSql() const
{
    QStringList parts;
    for (const ColumnDefinition& c : m_columns)
        parts << c.definitionSql();
    bool keyInColumn = false;
    for (const ColumnDefinition& c : m_columns)
        keyInColumn = keyInColumn || c.autoIncrementKey;
    // SQLite accepts one primary key per table, so this clause is added only when no column is an
    // auto-increment key.
    if (!keyInColumn)
        parts << QStringLiteral("PRIMARY KEY (") + quoted(primaryKey()) + QLatin1Char(')');
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoted(name()) + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString TableDefinition::addColumnSql(int column) const
{
    // SQLite refuses to add a NOT NULL column without a non-null default, so a column added this
    // way has to be nullable or have one.
    return QStringLiteral("ALTER TABLE ") + quoted(name()) + QStringLiteral(" ADD COLUMN ") +
           m_columns[size_t(column)].definitionSql();
}

QString TableDefinition::selectList() const
{
    QStringList parts;
    for (const ColumnDefinition& c : m_columns)
        parts << quoted(QLatin1String(c.name));
    return parts.join(QStringLiteral(", "));
}

QString TableDefinition::selectSql() const
{
    return QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") + quoted(name());
}

QString TableDefinition::insertSql(const ColumnWrites& writes, InsertMode mode) const
{
    QStringList names;
    QStringList params;
    QStringList updates;
    for (const ColumnWrite& w : writes) {
        const QString column = quoted(columnName(w.column));
        names << column;
        params << QStringLiteral("?");
        // The key is what the conflict is found by, so it already has the right value and is left
        // out of the update.
        if (columnName(w.column) != primaryKey())
            updates << column + QStringLiteral(" = excluded.") + column;
    }
    QString sql = mode == InsertMode::InsertOrReplace ? QStringLiteral("INSERT OR REPLACE INTO ") : QStringLiteral("INSERT INTO ");
    sql += quoted(name());
    // An empty column list is not valid SQL; this form inserts a row made of defaults.
    if (names.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               params.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (mode == InsertMode::OnConflictUpdate && !names.isEmpty()) {
        sql += QStringLiteral(" ON CONFLICT(") + quoted(primaryKey()) + QStringLiteral(") DO ");
        // A write that carries just the key has nothing to update, and a SET without assignments
        // would not parse, so an existing row is left as it is.
        sql += updates.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + updates.join(QStringLiteral(", "));
    }
    return sql;
}

QString TableDefinition::updateSql(const ColumnWrites& writes) const
{
    QStringList sets;
    for (const ColumnWrite& w : writes) {
        // The key goes into the WHERE instead, so its value is bound last, after the other values
        // in the order of the writes.
        if (columnName(w.column) != primaryKey())
            sets << quoted(columnName(w.column)) + QStringLiteral(" = ?");
    }
    return QStringLiteral("UPDATE ") + quoted(name()) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ") + quoted(primaryKey()) + QStringLiteral(" = ?");
}
