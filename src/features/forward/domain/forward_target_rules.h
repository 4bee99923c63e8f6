#pragma once

#include "features/forward/domain/forward_targets.h"

#include <QSet>
#include <QString>

#include <optional>

/// The conversation to open after a successful forward: the direct conversation of the
/// first receiver that is not blank (trimmed), else the first group id above 0.
std::optional<qint64> conversaAposEncaminhar(const ForwardTargets& targets);

/// Whether a target of the sheet matches the search: the search trimmed, lower-cased and
/// without leading "@" is empty, or is contained in the lower-cased label followed by a
/// blank and the user name (when one is given and not empty).
bool forwardTargetMatches(const QString& search, const QString& label, const std::optional<QString>& username = std::nullopt);

/// Whether a person is hidden from the sheet: the user name and the hidden names are
/// compared trimmed and lower-cased; an empty name or an empty set hides nothing.
bool destinoOculto(const QString& username, const QSet<QString>& hidden);
