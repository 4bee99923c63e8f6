#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class ClockTimer;
class MediaDownloader;
class VideoPlayer;
class SystemFileOpener;

/// The video player screen's state: a downloaded video played full screen. Opening pauses
/// any voice message, makes a player for the local file (only now, so the engine starts on
/// first use) and plays at once; the controls hide 3 s after the last play, tap or drag
/// while the video plays. When the engine refuses the file, or reports an error later, the
/// screen explains it and offers to download the attachment again (once, and only for a
/// message the server holds) or to open the file with the system's application.
///
/// Every step that waits checks afterwards that the screen is still open; `close()` (or
/// the end of the screen) cancels the timer and releases the player.
class VideoPlayerModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString localPath READ localPath WRITE setLocalPath NOTIFY inputChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY inputChanged)
    Q_PROPERTY(QVariant messageId READ messageId WRITE setMessageId NOTIFY inputChanged)
    Q_PROPERTY(QVariant fileSize READ fileSize WRITE setFileSize NOTIFY inputChanged)
    /// Where the picture goes (the screen's VideoOutput).
    Q_PROPERTY(QObject* videoOutput READ videoOutput WRITE setVideoOutput NOTIFY inputChanged)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY inputChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool hasPlayer READ hasPlayer NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY stateChanged)
    Q_PROPERTY(bool retryOffered READ retryOffered NOTIFY stateChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY stateChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY stateChanged)
    /// The seek bar: its value (the drag value while dragging, else the position) and its
    /// upper end (the duration; 1 while the duration is unknown, when the bar takes no input).
    Q_PROPERTY(double barValue READ barValue NOTIFY stateChanged)
    Q_PROPERTY(double barTo READ barTo NOTIFY stateChanged)
    Q_PROPERTY(bool seekable READ seekable NOTIFY stateChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY stateChanged)
    /// Whether the controls' hide timer runs (for tests and the screen's inspection).
    Q_PROPERTY(bool hideScheduled READ hideScheduled NOTIFY stateChanged)

public:
    using PlayerFactory = std::function<std::unique_ptr<VideoPlayer>()>;

    explicit VideoPlayerModel(QObject* parent = nullptr);
    ~VideoPlayerModel() override;

    QString localPath() const { return m_path; }
    void setLocalPath(const QString& path);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name);
    QVariant messageId() const { return m_messageId; }
    void setMessageId(const QVariant& id);
    QVariant fileSize() const { return m_fileSize; }
    void setFileSize(const QVariant& size);
    QObject* videoOutput() const { return m_output; }
    void setVideoOutput(QObject* output);
    QString displayTitle() const;

    bool loading() const { return m_loading; }
    bool hasPlayer() const { return m_player != nullptr; }
    QString errorText() const { return m_errorText; }
    QString errorDetail() const { return m_errorDetail; }
    bool retryOffered() const;
    bool controlsVisible() const { return m_controlsVisible; }
    bool playing() const;
    bool completed() const;
    bool dragging() const { return m_dragValue.has_value(); }
    double barValue() const;
    double barTo() const;
    bool seekable() const;
    QString timeText() const;
    bool hideScheduled() const;

    /// The play button and the Space key.
    Q_INVOKABLE void togglePlayPause();
    /// A tap on the video area: shows or hides the controls.
    Q_INVOKABLE void tapVideo();
    Q_INVOKABLE void dragStarted();
    Q_INVOKABLE void dragMoved(double value);
    Q_INVOKABLE void dragEnded(double value);
    /// "Abrir com outro app"; a refusal gives `notice`.
    Q_INVOKABLE void openWithSystem();
    /// "Baixar de novo": once per screen, for a message the server holds.
    Q_INVOKABLE void downloadAgain();
    /// The screen closes: the timer stops and the player is released. Nothing changes after.
    Q_INVOKABLE void close();

    void classBegin() override {}
    void componentComplete() override;

    /// For tests and the screenshots: the collaborators instead of the container's.
    void setServices(PlayerFactory factory, std::shared_ptr<Clock> clock, std::shared_ptr<MediaDownloader> downloader,
                     std::shared_ptr<SystemFileOpener> opener);

    static QString engineRefusedText() { return QStringLiteral("O player não conseguiu abrir este vídeo."); }
    static QString playbackFailedText() { return QStringLiteral("O player não conseguiu exibir este vídeo."); }
    static QString downloadAgainFailedText() { return QStringLiteral("Não foi possível baixar o vídeo de novo."); }
    static QString noAppText() { return QStringLiteral("Nenhum aplicativo do sistema abriu este vídeo."); }
    /// The engine's message of an error: its text, trimmed; its type's name when empty.
    static QString engineMessage(const std::exception& error);
    /// How long the controls stay after the last play, tap or drag while playing.
    static constexpr int kControlsHideMs = 3000;

signals:
    void inputChanged();
    void stateChanged();
    void notice(const QString& text);

private:
    void prepare();
    QCoro::Task<> runPrepare(QString path, int generation);
    QCoro::Task<> runToggle();
    QCoro::Task<> runDragEnd(double value);
    QCoro::Task<> runOpenWithSystem(QString path);
    QCoro::Task<> runDownloadAgain(qint64 id);
    void onPlayerValue();
    void scheduleHide();
    void cancelHide();
    void releasePlayer();
    std::optional<qint64> serverId() const;
    /// Still open and still on the preparation `generation`.
    bool current(int generation) const { return !m_closed && generation == m_generation; }

    QString m_path;
    QString m_fileName;
    QVariant m_messageId;
    QVariant m_fileSize;
    QPointer<QObject> m_output;

    PlayerFactory m_factory;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<MediaDownloader> m_downloader;
    std::shared_ptr<SystemFileOpener> m_opener;

    std::shared_ptr<VideoPlayer> m_player;
    std::unique_ptr<ClockTimer> m_hideTimer;
    bool m_loading = true;
    QString m_errorText;
    QString m_errorDetail;
    bool m_controlsVisible = true;
    std::optional<double> m_dragValue;
    bool m_wasPlaying = false;
    bool m_retried = false;
    bool m_closed = false;
    bool m_complete = false;
    bool m_servicesGiven = false;
    int m_generation = 0;
};
