#pragma once

#include <QString>

#include <optional>

/// A request to play one voice message from a local file.
struct PedidoDeAudio {
    int messageId = 0;
    int conversationId = 0;
    QString filePath;
    /// First line of the mini player.
    QString label;
    /// Second line of the mini player.
    std::optional<QString> title;
    /// The duration in whole seconds that the message itself carries.
    std::optional<int> audioDuration;
    double velocidade = 1.0;

    friend bool operator==(const PedidoDeAudio&, const PedidoDeAudio&) = default;
};
