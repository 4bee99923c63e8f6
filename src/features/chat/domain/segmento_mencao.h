#pragma once

#include <QString>

#include <optional>

/// One run of a text split into plain text and mentions. A mention run's text is the name
/// shown for the user (without "@") and its username the lower-cased key it resolved to.
struct SegmentoMencao {
    QString text;
    bool isMention = false;
    std::optional<QString> username;

    friend bool operator==(const SegmentoMencao&, const SegmentoMencao&) = default;
};
