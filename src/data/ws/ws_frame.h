#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

/// Reads one text frame of the live connection: the JSON object it holds, or none (broken
/// JSON, or another kind of JSON value: logged and ignored).
std::optional<QJsonObject> readWsFrame(const QByteArray& utf8);
