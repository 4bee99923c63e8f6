#pragma once

#include <QByteArray>
#include <QJsonDocument>

struct QJsonParseError;

// Parses JSON bytes that came from outside (a reply, a frame). Qt's parser refuses the
// whole text for one byte that is not UTF-8; here such bytes cost only themselves: each
// becomes U+FFFD and everything else is read as sent. Nesting is bounded by Qt's parser,
// which refuses a text nested too deep instead of recursing without end.
QJsonDocument parseJsonBytes(const QByteArray& bytes, QJsonParseError* error = nullptr);
