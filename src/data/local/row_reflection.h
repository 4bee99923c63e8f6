#pragma once

#include "data/local/column_write.h"
#include "data/local/database_exception.h"
#include "data/local/sql_statement.h"
#include "data/local/value.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>


#include <optional>
#include <tuple>

// The row types and write objects list their members once, as a tuple of (name, member
// pointer) in column order; equality, hashing, the text and JSON forms, reading a row
// from a statement and turning a write object into column values are written once here.

template <typename Owner, typename T>
struct MemberField {
    const char* name;
    T Owner::*member;
};

template <typename Owner, typename T>
constexpr MemberField<Owner, T> memberField(const char* name, T Owner::*member)
{
    return {name, member};
}

namespace row_reflection {

inline size_t hashOf(qint64 v, size_t seed) { return qHash(v, seed); }
inline size_t hashOf(bool v, size_t seed) { return qHash(v, seed); }
inline size_t hashOf(const QString& v, size_t seed) { return qHash(v, seed); }
template <typename T>
size_t hashOf(const std::optional<T>& v, size_t seed)
{
    return v ? hashOf(*v, seed) : qHash(quint64(0x9e3779b97f4a7c15ULL), seed);
}

inline QString textOf(qint64 v) { return QString::number(v); }
inline QString textOf(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString textOf(const QString& v) { return v; }
template <typename T>
QString textOf(const std::optional<T>& v)
{
    return v ? textOf(*v) : QStringLiteral("null");
}
template <typename T>
QString textOf(const Value<T>& v)
{
    if (!v.present())
        return QStringLiteral("Value.absent()");
    return QStringLiteral("Value(") + (v.isNull() ? QStringLiteral("null") : textOf(v.value())) + QLatin1Char(')');
}

inline QJsonValue jsonOf(qint64 v) { return QJsonValue(v); }
inline QJsonValue jsonOf(bool v) { return QJsonValue(v); }
inline QJsonValue jsonOf(const QString& v) { return QJsonValue(v); }
template <typename T>
QJsonValue jsonOf(const std::optional<T>& v)
{
    return v ? jsonOf(*v) : QJsonValue(QJsonValue::Null);
}

inline SqlValue sqlOf(qint64 v) { return v; }
inline SqlValue sqlOf(bool v) { return qint64(v ? 1 : 0); }
inline SqlValue sqlOf(const QString& v) { return QStringView(v); }

[[noreturn]] inline void throwNullColumn(const char* name)
{
    throw DatabaseException(QStringLiteral("Null in the NOT NULL column \"%1\"").arg(QLatin1String(name)));
}

inline void readColumn(const SqlStatement& st, int i, const char* name, qint64& out)
{
    if (!st.readInt64(i, out))
        throwNullColumn(name);
}
inline void readColumn(const SqlStatement& st, int i, const char* name, bool& out)
{
    qint64 value = 0;
    if (!st.readInt64(i, value))
        throwNullColumn(name);
    out = value != 0;
}
inline void readColumn(const SqlStatement& st, int i, const char* name, QString& out)
{
    if (!st.readText(i, out))
        throwNullColumn(name);
}
inline void readColumn(const SqlStatement& st, int i, const char*, std::optional<qint64>& out)
{
    qint64 value = 0;
    if (st.readInt64(i, value))
        out = value;
    else
        out.reset();
}
inline void readColumn(const SqlStatement& st, int i, const char*, std::optional<QString>& out)
{
    // Most of a message's optional texts are null: those are told by the value's type
    // alone, with no text made and dropped.
    sqlite3_value* value = st.columnValue(i);
    if (SqlStatement::isNullValue(value)) {
        out.reset();
        return;
    }
    if (!out)
        out.emplace();
    st.readText(i, value, *out);
}

/// Two rows are equal when every field is equal, in field order.
template <typename Row>
bool equals(const Row& a, const Row& b)
{
    return std::apply([&](const auto&... f) { return ((a.*(f.member) == b.*(f.member)) && ...); }, Row::fields());
}

template <typename Row>
size_t hash(const Row& row, size_t seed)
{
    std::apply([&](const auto&... f) { ((seed = hashOf(row.*(f.member), seed)), ...); }, Row::fields());
    return seed;
}

/// "TypeName(field: value, ...)", an absent value printed as null.
template <typename Row>
QString toString(const Row& row, const char* typeName)
{
    QStringList parts;
    std::apply([&](const auto&... f) { ((parts << QLatin1String(f.name) + QStringLiteral(": ") + textOf(row.*(f.member))), ...); },
               Row::fields());
    return QLatin1String(typeName) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

/// One member per field, keyed by the field name.
template <typename Row>
QJsonObject toJson(const Row& row)
{
    QJsonObject out;
    std::apply([&](const auto&... f) { ((out.insert(QLatin1String(f.name), jsonOf(row.*(f.member)))), ...); },
               Row::fields());
    return out;
}

/// Reads a row whose result columns are the row's fields in field order.
template <typename Row>
void read(const SqlStatement& st, Row& row)
{
    int i = 0;
    std::apply([&](const auto&... f) { ((readColumn(st, i++, f.name, row.*(f.member))), ...); }, Row::fields());
}

template <typename Row>
Row read(const SqlStatement& st)
{
    Row row;
    read(st, row);
    return row;
}

/// Calls `f(index, member)` for every present member of a write object, in field order,
/// with the member's index in that order.
template <typename Companion, typename F>
void forEachPresent(const Companion& companion, F&& f)
{
    int i = 0;
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    const auto& member = companion.*(field.member);
                    if (member.present())
                        f(i, member);
                    ++i;
                }(),
                ...);
        },
        Companion::fields());
}

/// The present members of a write object, indexed by their position in field order.
template <typename Companion>
ColumnWrites writesOf(const Companion& companion)
{
    ColumnWrites writes;
    forEachPresent(companion, [&](int i, const auto& member) {
        writes.append(ColumnWrite{i, member.isNull() ? SqlValue() : sqlOf(member.value())});
    });
    return writes;
}

/// The members a write object writes, one bit per member index (field order): `present`
/// for every present member, `nulls` for those present with null.
struct PresentMembers {
    quint64 present = 0;
    quint64 nulls = 0;
};

template <typename Companion>
PresentMembers presentMembers(const Companion& companion)
{
    static_assert(std::tuple_size_v<decltype(Companion::fields())> <= 64, "one bit per member");
    PresentMembers out;
    forEachPresent(companion, [&](int i, const auto& member) {
        const quint64 bit = quint64(1) << i;
        out.present |= bit;
        if (member.isNull())
            out.nulls |= bit;
    });
    return out;
}

inline void bindValue(SqlStatement& st, int index, qint64 v) { st.bind(index, v); }
inline void bindValue(SqlStatement& st, int index, bool v) { st.bind(index, qint64(v ? 1 : 0)); }
inline void bindValue(SqlStatement& st, int index, const QString& v) { st.bindText(index, v); }

/// Binds the present members of a write object to the parameters 1, 2, ... in field
/// order, as writesOf lists them: the parameters of the statement made from writesOf.
/// The write object's texts are read in place.
template <typename Companion>
void bindPresent(SqlStatement& st, const Companion& companion)
{
    int parameter = 1;
    forEachPresent(companion, [&](int, const auto& member) {
        if (member.isNull())
            st.bindNull(parameter);
        else
            bindValue(st, parameter, member.value());
        ++parameter;
    });
}

} // namespace row_reflection
