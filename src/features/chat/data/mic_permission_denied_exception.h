#pragma once

#include <QString>

#include <exception>

/// Recording was asked for and access to the microphone was refused.
class MicPermissionDeniedException : public std::exception {
public:
    QString toString() const { return QStringLiteral("Permissão de microfone negada."); }
    const char* what() const noexcept override { return "Permissão de microfone negada."; }
};
