#pragma once

#include <QString>

#include <optional>

/// One piece of a text cut at its links: plain text (no target) or a link with the target
/// that opens it.
struct TrechoDeTexto {
    QString texto;
    std::optional<QString> destino;

    friend bool operator==(const TrechoDeTexto&, const TrechoDeTexto&) = default;
};
