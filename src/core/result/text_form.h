#pragma once

#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <concepts>
#include <optional>
#include <type_traits>

// The text form of a value as it appears inside "Ok(...)" and "Err(..., cause: ...)":
// a value's own toString() when it has one, numbers and texts as they are, an absent
// value as "null", lists as "[a, b]", and whatever QDebug prints for anything else.

namespace textform {

template <typename T>
concept HasToString = requires(const T& v) {
    { v.toString() } -> std::convertible_to<QString>;
};

template <typename T>
concept DebugStreamable = requires(QDebug d, const T& v) { d << v; };

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsList : std::false_type {};
template <typename T>
struct IsList<QList<T>> : std::true_type {};

} // namespace textform

inline QString nullText() { return QStringLiteral("null"); }

template <typename T>
QString textForm(const T& value)
{
    if constexpr (std::is_same_v<T, QString>) {
        return value.isNull() ? nullText() : value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_arithmetic_v<T>) {
        return QString::number(value);
    } else if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::nullopt_t>) {
        return nullText();
    } else if constexpr (textform::IsOptional<T>::value) {
        return value ? textForm(*value) : nullText();
    } else if constexpr (textform::IsList<T>::value) {
        QStringList parts;
        parts.reserve(value.size());
        for (const auto& item : value)
            parts << textForm(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    } else if constexpr (std::is_pointer_v<T>) {
        return value ? textForm(*value) : nullText();
    } else if constexpr (textform::HasToString<T>) {
        return value.toString();
    } else if constexpr (textform::DebugStreamable<T>) {
        QString out;
        QDebug(&out).noquote().nospace() << value;
        return out;
    } else {
        return QStringLiteral("<value>");
    }
}
