#pragma once

#include "shared/audio/audio_playback_state.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AudioPlaybackService;
class MediaDownloader;
class VoiceChain;

/// The voice-message body of one bubble: its play button, slider, status line and speed
/// chip. Playback, chaining and speeds live in the application-wide services (the list
/// destroys delegates off screen); this object only follows the player's state for its own
/// message, and the local copy of the voice file, which it fetches when first built.
///
///   VoiceMessagePlayer { messageId: 42; conversationId: 7; audioDuration: 12; ... }
class VoiceMessagePlayer : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QVariant messageId READ messageId WRITE setMessageId NOTIFY inputsChanged)
    Q_PROPERTY(double conversationId READ conversationId WRITE setConversationId NOTIFY inputsChanged)
    Q_PROPERTY(QString sender READ sender WRITE setSender NOTIFY inputsChanged)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY inputsChanged)
    Q_PROPERTY(QVariant fileName READ fileName WRITE setFileName NOTIFY inputsChanged)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY inputsChanged)
    Q_PROPERTY(QVariant audioDuration READ audioDuration WRITE setAudioDuration NOTIFY inputsChanged)
    Q_PROPERTY(bool audioPlayed READ audioPlayed WRITE setAudioPlayed NOTIFY inputsChanged)
    Q_PROPERTY(bool outgoing READ outgoing WRITE setOutgoing NOTIFY inputsChanged)
    Q_PROPERTY(bool isDirect READ isDirect WRITE setIsDirect NOTIFY inputsChanged)
    /// The mini player's lines: "Você" / the sender's label / the conversation title.
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY inputsChanged)
    Q_PROPERTY(QString ownLabel READ ownLabel WRITE setOwnLabel NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)

    Q_PROPERTY(bool onServer READ onServer NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool hasLocalFile READ hasLocalFile NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    /// "ring" (loading, downloading or not yet sent), "pause", "play" or "download".
    Q_PROPERTY(QString button READ button NOTIFY changed)
    /// "error", "queued", "sending", "download", "progress", "duration" or "audio"; the
    /// view shows its text, with `timeText` for "progress" and "duration".
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(double sliderMaximum READ sliderMaximum NOTIFY changed)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY changed)
    Q_PROPERTY(bool sliderEnabled READ sliderEnabled NOTIFY changed)
    /// Another person's unplayed voice message in a direct conversation.
    Q_PROPERTY(bool unplayedMark READ unplayedMark NOTIFY changed)
    Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY changed)

public:
    explicit VoiceMessagePlayer(QObject* parent = nullptr);
    ~VoiceMessagePlayer() override;

    struct Services {
        std::shared_ptr<AudioPlaybackService> player;
        std::shared_ptr<VoiceChain> chain;
        std::shared_ptr<MediaDownloader> downloader;
    };
    /// Uses these services without the QML container (tests).
    void attach(Services services);

    QVariant messageId() const { return m_messageId; }
    void setMessageId(const QVariant& id);
    double conversationId() const { return double(m_conversationId); }
    void setConversationId(double id);
    QString sender() const { return m_sender; }
    void setSender(const QString& sender);
    QString status() const { return m_status; }
    void setStatus(const QString& status);
    QVariant fileName() const { return m_fileName; }
    void setFileName(const QVariant& name);
    QString body() const { return m_body; }
    void setBody(const QString& body);
    QVariant audioDuration() const { return m_audioDuration; }
    void setAudioDuration(const QVariant& seconds);
    bool audioPlayed() const { return m_audioPlayed; }
    void setAudioPlayed(bool played);
    bool outgoing() const { return m_outgoing; }
    void setOutgoing(bool outgoing);
    bool isDirect() const { return m_isDirect; }
    void setIsDirect(bool direct);
    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QString ownLabel() const { return m_ownLabel; }
    void setOwnLabel(const QString& label);
    QString title() const { return m_title; }
    void setTitle(const QString& title);

    bool onServer() const { return m_serverId > 0; }
    bool playing() const { return m_state.tocando; }
    bool hasLocalFile() const { return m_localPath.has_value(); }
    bool downloading() const { return m_downloading; }
    QString button() const;
    QString statusKind() const;
    QString timeText() const;
    double sliderMaximum() const;
    double sliderValue() const;
    bool sliderEnabled() const;
    bool unplayedMark() const;
    QString speedLabel() const;

    /// The play button: plays, pauses or resumes when the file is here, else fetches it.
    Q_INVOKABLE void tap();
    /// The speed chip: the next speed of the cycle.
    Q_INVOKABLE void cycleSpeed();
    /// The slider was released at `milliseconds`.
    Q_INVOKABLE void seek(double milliseconds);

    /// What the status line says, the first rule that applies.
    struct StatusInputs {
        bool error = false;        // the player failed on this message, or the download did
        bool onServer = false;
        bool queued = false;       // not on the server, waiting for the connection
        bool hasLocalFile = false;
        bool downloading = false;
        bool playing = false;
        std::chrono::milliseconds position{0};
        std::chrono::milliseconds duration{0};
    };
    struct StatusLine {
        QString kind;
        QString time;
        friend bool operator==(const StatusLine&, const StatusLine&) = default;
    };
    static StatusLine statusLine(const StatusInputs& inputs);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void changed();

private:
    void followPlayer();
    void refreshLocalPath();
    void startDownloadIfNeeded();
    QCoro::Task<std::optional<QString>> startDownload();
    QCoro::Task<> toggle();
    AudioPlaybackState filtered() const;
    StatusLine currentStatusLine() const;
    QString extension() const;
    std::chrono::milliseconds duration() const;
    std::optional<int> knownSeconds() const;

    Services m_services;
    QVariant m_messageId;
    qint64 m_serverId = 0;
    qint64 m_conversationId = 0;
    QString m_sender;
    QString m_status;
    QVariant m_fileName;
    QString m_body;
    QVariant m_audioDuration;
    bool m_audioPlayed = false;
    bool m_outgoing = false;
    bool m_isDirect = false;
    QString m_label;
    QString m_ownLabel;
    QString m_title;

    AudioPlaybackState m_state;
    std::optional<QString> m_localPath;
    bool m_downloading = false;
    bool m_downloadFailed = false;
    bool m_complete = false;
};
