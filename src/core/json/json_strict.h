#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Readers for models that accept one JSON kind per key. A missing key and null both read
// as nothing; a value of any other kind than the one required throws JsonTypeError, which
// fails the read of the whole object.
namespace JsonStrict {

/// A JSON string, or nothing.
std::optional<QString> text(const QJsonObject& json, const QString& key);

/// A JSON number truncated toward zero (saturating at the 64-bit limits), or nothing.
std::optional<qint64> integer(const QJsonObject& json, const QString& key);

/// A JSON boolean, or nothing.
std::optional<bool> boolean(const QJsonObject& json, const QString& key);

} // namespace JsonStrict
