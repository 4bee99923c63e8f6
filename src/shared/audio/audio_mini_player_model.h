#pragma once

#include "shared/audio/audio_playback_state.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AudioPlaybackService;

/// The mini player of the loaded voice message, as the shell's audio bar draws it. It keeps
/// nothing of its own: every property follows the one playback service.
///
///   AudioMiniPlayerModel { id: player }   // player.shown, player.toggle(), player.close()
class AudioMiniPlayerModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// A message is loaded and not failed; otherwise the bar takes no space.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    /// The trimmed title; empty when there is none (then no second line).
    Q_PROPERTY(QString title READ title NOTIFY changed)
    /// The position, or "position / duration" when the duration is known.
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    /// Position ÷ duration in whole milliseconds, 0 to 1; 0 without a duration.
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(double conversationId READ conversationId NOTIFY changed)
    Q_PROPERTY(double messageId READ messageId NOTIFY changed)
public:
    explicit AudioMiniPlayerModel(QObject* parent = nullptr);
    ~AudioMiniPlayerModel() override;

    /// Follows `service` without the QML container (tests).
    void attach(std::shared_ptr<AudioPlaybackService> service);

    bool shown() const;
    bool playing() const { return m_state.tocando; }
    QString label() const;
    QString title() const;
    QString timeText() const;
    double progress() const;
    double conversationId() const { return m_state.conversationId; }
    double messageId() const { return m_state.messageId; }

    /// Pauses while playing, else resumes.
    Q_INVOKABLE void toggle();
    /// Stops playback.
    Q_INVOKABLE void close();

    /// The texts and progress of a state, for the rules' tests.
    static QString timeTextFor(const AudioPlaybackState& state);
    static double progressFor(const AudioPlaybackState& state);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

private:
    void follow();

    std::shared_ptr<AudioPlaybackService> m_service;
    AudioPlaybackState m_state;
};
