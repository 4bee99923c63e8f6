#pragma once

#include "features/chat/domain/message.h"
#include "shared/audio/pedido_de_audio.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AudioPlaybackService;

/// Plays voice messages through the one playback service and goes on by itself: when a
/// message has played to its end, the next message of its conversation starts when it is a
/// voice message (proximoAudioDaSequencia), fetched first when needed; after the last voice
/// message of a run, playback stops. It lives as long as the application, so a chain goes
/// on whatever the chat list shows or has destroyed.
///
/// It also keeps each message's chosen speed, so a bubble built again shows and plays the
/// speed the user picked.
class VoiceChain : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<AudioPlaybackService> player;
        /// The message `id` and at least the one after it in its conversation, ascending
        /// time order; empty when the message is not cached.
        std::function<QCoro::Task<QList<Message>>(qint64 id)> messagesFrom;
        /// The cached, non-empty voice file of a message, answered at once.
        std::function<std::optional<QString>(qint64 id, const QString& extension)> localAudio;
        /// Fetches the voice file; none when it could not be fetched.
        std::function<QCoro::Task<std::optional<QString>>(QString extension, qint64 id)> fetchAudio;
        /// Records that the user played another person's voice message (not awaited).
        std::function<void(const Message&)> markPlayed;
        /// The signed-in user's name.
        std::function<QString()> me;
    };

    /// How the voice messages of the conversation being played are labelled in the mini
    /// player: the label of the user's own messages, the conversation title and whether it
    /// is a direct conversation.
    struct Labels {
        QString own;
        QString title;
        bool direct = false;
    };

    explicit VoiceChain(Services services, QObject* parent = nullptr);
    ~VoiceChain() override;

    /// Plays `request` and remembers `labels` and its label for the messages that follow it.
    QCoro::Task<> play(PedidoDeAudio request, Labels labels);

    /// The speed cycle position a message was last given (0: 1x).
    int speedIndex(qint64 messageId) const { return m_speedIndex.value(messageId, 0); }
    void setSpeedIndex(qint64 messageId, int index);

    /// The mini-player label of a message of the conversation being played.
    static QString labelFor(const Message& message, const Labels& labels, const QString& me,
                            const QString& previousSender, const QString& previousLabel);

    /// Records that the user played another person's voice message (not awaited; its
    /// failure is only logged).
    void markPlayed(const Message& message) const
    {
        if (m_services.markPlayed && !m_disposed)
            m_services.markPlayed(message);
    }

    /// Ends the chain: nothing more starts.
    void dispose();

signals:
    /// The chain started `messageId` after the one before it ended.
    void chained(qint64 messageId);

private:
    QCoro::Task<> onCompleted(int messageId);

    Services m_services;
    Labels m_labels;
    QString m_lastLabel;
    QHash<qint64, int> m_speedIndex;
    bool m_disposed = false;
};
