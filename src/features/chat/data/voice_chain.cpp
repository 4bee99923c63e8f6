#include "features/chat/data/voice_chain.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "features/chat/domain/voice_sequence.h"
#include "shared/audio/audio_playback_service.h"
#include "shared/audio/audio_time_text.h"

#include <QPointer>

#include <limits>

VoiceChain::VoiceChain(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (m_services.player) {
        connect(m_services.player.get(), &AudioPlaybackService::completed, this, [this](int messageId) {
            detached(onCompleted(messageId), QStringLiteral("[voz] sequência"));
        });
    }
}

VoiceChain::~VoiceChain() = default;

void VoiceChain::dispose()
{
    m_disposed = true;
    if (m_services.player)
        disconnect(m_services.player.get(), nullptr, this, nullptr);
}

void VoiceChain::setSpeedIndex(qint64 messageId, int index)
{
    if (index <= 0 || index >= AudioTimeText::speeds().size())
        m_speedIndex.remove(messageId);
    else
        m_speedIndex.insert(messageId, index);
}

QString VoiceChain::labelFor(const Message& message, const Labels& labels, const QString& me,
                             const QString& previousSender, const QString& previousLabel)
{
    if (!me.isEmpty() && message.sender == me)
        return labels.own;
    if (!previousLabel.isEmpty() && message.sender == previousSender)
        return previousLabel;
    if (labels.direct || message.sender.isEmpty())
        return labels.title;
    return message.sender;
}

QCoro::Task<> VoiceChain::play(PedidoDeAudio request, Labels labels)
{
    if (m_disposed || !m_services.player)
        co_return;
    m_labels = std::move(labels);
    m_lastLabel = request.label;
    const std::shared_ptr<AudioPlaybackService> player = m_services.player;
    auto playing = player->tocar(std::move(request));
    co_await playing;
}

QCoro::Task<> VoiceChain::onCompleted(int messageId)
{
    if (m_disposed || !m_services.messagesFrom)
        co_return;
    QPointer<VoiceChain> self(this);
    const Services services = m_services;
    const Labels labels = m_labels;
    const QString previousLabel = m_lastLabel;

    auto reading = services.messagesFrom(messageId);
    const QList<Message> following = co_await reading;
    if (!self || m_disposed)
        co_return;
    const std::optional<Message> next = proximoAudioDaSequencia(following, messageId);
    if (!next)
        co_return; // the last voice message of the run: playback stays stopped
    // Someone started something else meanwhile: that wins.
    if (services.player->state().messageId != 0)
        co_return;

    const qint64 nextId = *next->id;
    const QString extension = voiceFileExtension(next->fileName, next->body);
    std::optional<QString> path = services.localAudio ? services.localAudio(nextId, extension) : std::nullopt;
    if (!path && services.fetchAudio) {
        auto fetching = services.fetchAudio(extension, nextId);
        path = co_await fetching;
        if (!self || m_disposed)
            co_return;
    }
    if (!path) {
        appLog().d(QStringLiteral("[voz] próximo áudio sem arquivo: %1").arg(nextId));
        co_return;
    }
    if (services.player->state().messageId != 0)
        co_return;

    QString previousSender;
    for (const Message& message : following) {
        if (message.id == messageId)
            previousSender = message.sender;
    }
    const QString me = services.me ? services.me() : QString();
    if (services.markPlayed && next->sender != me)
        services.markPlayed(*next);

    PedidoDeAudio request;
    request.messageId = int(nextId);
    request.conversationId = int(next->conversationId);
    request.filePath = *path;
    request.label = labelFor(*next, labels, me, previousSender, previousLabel);
    request.title = labels.title;
    if (next->audioDuration && *next->audioDuration > 0 && *next->audioDuration <= std::numeric_limits<int>::max())
        request.audioDuration = int(*next->audioDuration);
    request.velocidade = AudioTimeText::speeds().value(speedIndex(nextId), 1.0);
    m_lastLabel = request.label;
    emit chained(nextId);
    auto playing = services.player->tocar(request);
    co_await playing;
}
