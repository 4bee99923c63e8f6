#pragma once

#include <QString>

/// Where a password reset stands after the user name was checked.
enum class ForgotCheckStep {
    reset, // the user may now choose a new password
};

/// "ForgotCheckStep." followed by the name.
inline QString textForm(ForgotCheckStep step)
{
    switch (step) {
    case ForgotCheckStep::reset: return QStringLiteral("ForgotCheckStep.reset");
    }
    return QStringLiteral("ForgotCheckStep.reset");
}

/// The answer to the first step of a password reset.
struct ForgotCheckResult {
    ForgotCheckStep step = ForgotCheckStep::reset;

    bool operator==(const ForgotCheckResult&) const = default;
    QString toString() const { return QStringLiteral("ForgotCheckResult(step: ") + textForm(step) + QLatin1Char(')'); }
};
