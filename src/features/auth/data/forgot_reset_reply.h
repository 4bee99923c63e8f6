#pragma once

#include "core/result/result.h"

#include <QJsonObject>

/// What a reply of the password-reset request means. A request that completed is not
/// yet a changed password: only a reply whose "success" is true is. Otherwise the
/// reply's "error" text (when it has a non-blank one) or "Não foi possível redefinir a
/// senha." is the failure shown to the user.
Result<void> forgotResetOutcome(const QJsonObject& reply);
