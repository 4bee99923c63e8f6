#pragma once

#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <optional>
#include <tuple>

/// Model roles for a cache row type: one role per field, named after it (Qt::UserRole + 1
/// onwards, in field order); an absent optional value is an invalid QVariant.
namespace row_roles {

template <typename T>
QVariant variantOf(const T& value)
{
    return QVariant::fromValue(value);
}
template <typename T>
QVariant variantOf(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

template <typename Row>
QHash<int, QByteArray> names()
{
    QHash<int, QByteArray> out;
    int role = Qt::UserRole + 1;
    std::apply([&](const auto&... f) { ((out.insert(role++, QByteArray(f.name))), ...); }, Row::fields());
    return out;
}

template <typename Row>
QVariant value(const Row& row, int role)
{
    QVariant out;
    int index = Qt::UserRole + 1;
    std::apply([&](const auto&... f) { ((index++ == role ? void(out = variantOf(row.*(f.member))) : void()), ...); },
               Row::fields());
    return out;
}

} // namespace row_roles
