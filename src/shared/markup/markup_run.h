#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

/// One styled run of chat text. The flags replace the base style's weight (bold: 700),
/// slant and decoration (strike: line-through); `code` draws it monospaced. A mention run
/// carries the mentioned user name (the lower-cased key of the mentions map); a link run
/// carries its target. A run is never both.
struct MarkupRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool code = false;
    std::optional<QString> mention;
    std::optional<QString> link;

    friend bool operator==(const MarkupRun&, const MarkupRun&) = default;
};

Q_DECLARE_METATYPE(MarkupRun)
