#include "data/local/sql_statement.h"

#include "data/local/database_exception.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <string_view>

SqlStatement::SqlStatement(SQLite::Database& db, const QString& sql)
    : m_db(db.getHandle())
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) !=
        SQLITE_OK)
        fail();
    m_boundTexts.resize(size_t(sqlite3_bind_parameter_count(m_statement)));
}

SqlStatement::~SqlStatement() { sqlite3_finalize(m_statement); }

void SqlStatement::fail() const
{
    throw DatabaseException(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db));
}

void SqlStatement::check(int rc) const
{
    if (rc != SQLITE_OK)
        fail();
}

void SqlStatement::bind(int index, qint64 value) { check(sqlite3_bind_int64(m_statement, index, value)); }

void SqlStatement::bind(int index, double value) { check(sqlite3_bind_double(m_statement, index, value)); }

void SqlStatement::bindText(int index, QStringView text)
{
    // The text is encoded into the parameter's own buffer, which the statement keeps from
    // run to run, and SQLite reads it in place: no copy of it, and no allocation once the
    // buffer is big enough. The buffer outlives the binding: a parameter's buffer changes
    // only when the parameter is bound again, and the statement is finalized before its
    // buffers go.
    if (index < 1 || size_t(index) > m_boundTexts.size()) {
        check(sqlite3_bind_null(m_statement, index)); // reports the index out of range
        return;
    }
    if (sqlite3_stmt_busy(m_statement))
        throw DatabaseException(QStringLiteral("A text was bound to a statement that is running"), SQLITE_MISUSE);
    if (text.isEmpty()) {
        check(sqlite3_bind_text64(m_statement, index, "", 0, SQLITE_STATIC, SQLITE_UTF8)); // empty, not null
        return;
    }
    QByteArray& buffer = m_boundTexts[size_t(index - 1)];
    // Most texts bound are short and plain ASCII (names, types, statuses, nonces): their
    // UTF-8 is their characters byte for byte, copied without setting up an encoder, which
    // costs more than the copy for such short texts. Longer texts and any other character
    // go through the encoder (its block-wise copy of ASCII wins on long texts).
    const qsizetype size = text.size();
    char* start = nullptr;
    if (size <= kShortText) {
        if (buffer.size() < size)
            buffer.resize(size);
        start = buffer.data();
        const char16_t* chars = text.utf16();
        qsizetype i = 0;
        for (; i < size && chars[i] < 0x80; ++i)
            start[i] = char(chars[i]);
        if (i == size) {
            check(sqlite3_bind_text64(m_statement, index, start, sqlite3_uint64(size), SQLITE_STATIC, SQLITE_UTF8));
            return;
        }
    }
    QStringEncoder encoder(QStringEncoder::Utf8);
    const qsizetype room = encoder.requiredSpace(size);
    if (buffer.size() < room)
        buffer.resize(room);
    start = buffer.data();
    char* end = encoder.appendToBuffer(start, text);
    check(sqlite3_bind_text64(m_statement, index, start, sqlite3_uint64(end - start), SQLITE_STATIC, SQLITE_UTF8));
}

void SqlStatement::bindNull(int index) { check(sqlite3_bind_null(m_statement, index)); }

bool SqlStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail();
}

int SqlStatement::exec()
{
    while (step()) {
    }
    return sqlite3_changes(m_db);
}

void SqlStatement::reset() noexcept { sqlite3_reset(m_statement); }

int SqlStatement::columnCount() const { return sqlite3_column_count(m_statement); }

QString SqlStatement::columnName(int column) const { return QString::fromUtf8(sqlite3_column_name(m_statement, column)); }

bool SqlStatement::isNull(int column) const
{
    return sqlite3_value_type(sqlite3_column_value(m_statement, column)) == SQLITE_NULL;
}

bool SqlStatement::isInteger(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER; }

bool SqlStatement::isReal(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_FLOAT; }

bool SqlStatement::isText(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_TEXT; }

qint64 SqlStatement::int64(int column) const { return sqlite3_value_int64(sqlite3_column_value(m_statement, column)); }

double SqlStatement::real(int column) const { return sqlite3_column_double(m_statement, column); }

QString SqlStatement::text(int column) const
{
    sqlite3_value* value = sqlite3_column_value(m_statement, column);
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return textOf(column, data, sqlite3_value_bytes(value));
}

QString SqlStatement::textOf(int column, const char* data, int size) const
{
    if (size > kRecentLength || column < 0)
        return m_texts.fromUtf8(data, size);
    if (m_columns.size() <= size_t(column))
        m_columns.resize(size_t(column) + 1);
    Column& c = m_columns[size_t(column)];
    if (c.skip > 0) {
        --c.skip;
        return m_texts.fromUtf8(data, size);
    }
    const std::string_view bytes(data, size_t(size));
    ++c.lookups;
    // Many columns repeat the value of the row before (a page's type, status, receiver):
    // the value that served last is compared first, without working out a key.
    if (c.lastHit < c.recent.size() && c.recent[c.lastHit].bytes == bytes) {
        ++c.hits;
        return c.recent[c.lastHit].text;
    }
    const quint64 key = quickKey(bytes);
    for (size_t i = 0; i < c.recent.size(); ++i) {
        const Recent& r = c.recent[i];
        if (r.key == key && r.bytes == bytes) {
            ++c.hits;
            c.lastHit = i;
            return r.text;
        }
    }
    if (c.recent.size() < kRecentPerColumn) {
        // A kept value has an allocation of its own: it does not hold a block of other texts.
        QString text = QString::fromUtf8(data, size);
        c.recent.push_back(Recent{key, std::string(bytes), text});
        return text;
    }
    if (c.lookups >= kJudgedAfter) {
        // Full, and at most one value in four served from it: the column's values are read
        // straight for a while, then judged afresh (a page of another conversation, say).
        if (c.hits * 4 < c.lookups)
            c.skip = kStraightFor;
        c.lookups = 0;
        c.hits = 0;
    }
    return m_texts.fromUtf8(data, size);
}

quint64 SqlStatement::quickKey(std::string_view bytes)
{
    // The length with the first and the last (up to) eight bytes: values of one column that
    // differ (ids, nonces) mostly differ there, and most are told apart without comparing.
    quint64 head = 0;
    quint64 tail = 0;
    const size_t n = std::min<size_t>(bytes.size(), sizeof head);
    if (n == 0)
        return 0; // an empty text (or a null one, whose bytes are no address)
    std::memcpy(&head, bytes.data(), n);
    std::memcpy(&tail, bytes.data() + bytes.size() - n, n);
    return (head ^ (tail * 0x9e3779b97f4a7c15ULL)) + bytes.size();
}

QByteArray SqlStatement::blob(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArray(data, sqlite3_column_bytes(m_statement, column));
}
