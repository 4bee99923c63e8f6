#pragma once

#include <QString>

#include <exception>

/// Recording was asked for on a machine without any microphone.
class NoMicrophoneException : public std::exception {
public:
    QString toString() const { return QStringLiteral("Nenhum microfone encontrado."); }
    const char* what() const noexcept override { return "Nenhum microfone encontrado."; }
};
