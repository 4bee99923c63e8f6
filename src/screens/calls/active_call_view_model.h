#pragma once

#include "core/providers/provider_container.h"
#include "features/calls/domain/call.h"
#include "features/calls/domain/rtc_call_state.h"
#include "screens/calls/self_view_geometry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class ContactNames;
class CallRingbackService;
class CallScreenAwakeService;
class CallsRepository;
class Clock;
class ClockTimer;
class MeshWebrtcCallService;

class RtcMediaStream;

/// The screen of a call in progress: it starts the call engine for the call (as the caller
/// or as a callee), keeps the ringback tone and the wake lock in step with it, shows the
/// status, the duration, the participants and the controls, and closes itself when the call
/// ends.
///
/// Exactly one of three paths closes it: the end button (hang-up, leave request, the native
/// stop, then `leaveRequested` at once), an end the engine reports by itself (the native
/// stop, 1200 ms showing the ended status, then `leaveRequested`), or the screen going away
/// any other way (the engine is hung up, the server is not told).
///
/// Video calls add the one-to-one layout with its movable self view and the group grid; the
/// overlay with the title and controls fades 4 s after the call connects or after the last
/// touch. Video reaches the views through `attachVideo`/`detachVideo`.
class ActiveCallViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    /// The route's extra: the call as the server reported it.
    Q_PROPERTY(QVariant call READ callVariant WRITE setCall NOTIFY changed)
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY changed)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString peerAvatarUrl READ peerAvatarUrl NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY statusChanged)
    /// "connecting", "connected" or "ended".
    Q_PROPERTY(QString stateName READ stateName NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(bool speakerOn READ speakerOn NOTIFY changed)
    Q_PROPERTY(bool cameraOff READ cameraOff NOTIFY changed)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    /// [{username, name}] of the other participants shown.
    Q_PROPERTY(QVariantList roster READ roster NOTIFY changed)
    /// The voice layout shows the participant strip.
    Q_PROPERTY(bool showsRoster READ showsRoster NOTIFY changed)
    Q_PROPERTY(bool canAddParticipant READ canAddParticipant NOTIFY changed)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY changed)
    /// [{username, name}] the invite sheet offers.
    Q_PROPERTY(QVariantList inviteCandidates READ inviteCandidates NOTIFY changed)
    // Video.
    Q_PROPERTY(bool hudVisible READ hudVisible NOTIFY changed)
    Q_PROPERTY(bool swapped READ swapped NOTIFY changed)
    Q_PROPERTY(bool mainShowsVideo READ mainShowsVideo NOTIFY changed)
    Q_PROPERTY(bool selfViewShown READ selfViewShown NOTIFY changed)
    /// "local" or "remote": what the main view and the self view show.
    Q_PROPERTY(QString mainSource READ mainSource NOTIFY changed)
    Q_PROPERTY(QString selfSource READ selfSource NOTIFY changed)
    Q_PROPERTY(bool dragging READ dragging NOTIFY previewChanged)
    Q_PROPERTY(double previewX READ previewX NOTIFY previewChanged)
    Q_PROPERTY(double previewY READ previewY NOTIFY previewChanged)
    Q_PROPERTY(double previewWidth READ previewWidth NOTIFY previewChanged)
    Q_PROPERTY(double previewHeight READ previewHeight NOTIFY previewChanged)
    /// [{key, username, name, hasVideo, mirrored}] of the group grid: "peer:<name>" tiles,
    /// then "local" ("Você") while the camera sends.
    Q_PROPERTY(QVariantList groupTiles READ groupTiles NOTIFY changed)

public:
    static constexpr int kTickMs = 1000;
    static constexpr int kHudHideMs = 4000;
    static constexpr int kRemoteEndCloseMs = 1200;
    static constexpr int kNativeStopLimitMs = 3000;
    static constexpr int kInviteNoticeMs = 4000;

    explicit ActiveCallViewModel(QObject* parent = nullptr);
    ~ActiveCallViewModel() override;

    QVariant callVariant() const;
    void setCall(const QVariant& call);

    bool isVideo() const;
    bool isGroup() const;
    QString title() const;
    QString peerAvatarUrl() const;
    QString statusLabel() const;
    QString stateName() const;
    bool muted() const { return m_muted; }
    bool speakerOn() const { return m_speakerOn; }
    bool cameraOff() const { return m_cameraOff; }
    bool isRecording() const { return m_isRecording; }
    QVariantList roster() const;
    bool showsRoster() const;
    bool canAddParticipant() const;
    bool sheetOpen() const { return m_sheetOpen; }
    QVariantList inviteCandidates() const;
    bool hudVisible() const { return m_hudVisible; }
    bool swapped() const { return m_swapped; }
    bool mainShowsVideo() const;
    bool selfViewShown() const;
    QString mainSource() const { return m_swapped ? QStringLiteral("local") : QStringLiteral("remote"); }
    QString selfSource() const { return m_swapped ? QStringLiteral("remote") : QStringLiteral("local"); }
    bool dragging() const { return m_dragging; }
    double previewX() const { return previewPosition().x(); }
    double previewY() const { return previewPosition().y(); }
    double previewWidth() const { return geometry().size().width(); }
    double previewHeight() const { return geometry().size().height(); }
    QVariantList groupTiles() const;

    /// The other participants shown (user names).
    QStringList rosterNames() const;
    QPointF previewPosition() const;
    SelfViewGeometry geometry() const;

    Q_INVOKABLE void setWindowGeometry(double width, double height, double topInset, double bottomInset);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleSpeaker();
    Q_INVOKABLE void toggleVideo();
    Q_INVOKABLE void switchCamera();
    Q_INVOKABLE void end();
    Q_INVOKABLE void toggleRecording();
    /// The add control: keeps the overlay up and asks for the invite sheet.
    Q_INVOKABLE void addParticipant();
    /// The invite sheet closed with a user name ("" when dismissed).
    Q_INVOKABLE void inviteChosen(const QString& username);
    Q_INVOKABLE void toggleHud();
    Q_INVOKABLE void bumpHud();
    Q_INVOKABLE void previewTap();
    Q_INVOKABLE void previewDoubleTap();
    Q_INVOKABLE void previewPanStart();
    Q_INVOKABLE void previewPanUpdate(double dx, double dy);
    Q_INVOKABLE void previewPanEnd();
    /// Shows a source ("local", "remote" or "peer:<user name>") in a view's video sink.
    Q_INVOKABLE void attachVideo(const QString& source, QVideoSink* sink);
    Q_INVOKABLE void detachVideo(const QString& source, QVideoSink* sink);

    void classBegin() override {}
    void componentComplete() override;

signals:
    /// Any shown value may have changed (it also announces statusChanged and previewChanged).
    void changed();
    /// Only the status line changed (the duration ticking).
    void statusChanged();
    /// Only the self view's place or size changed (a drag, a resize).
    void previewChanged();
    /// Open the invite sheet.
    void inviteSheetRequested();
    /// Close the invite sheet (the call ends while it is open).
    void closeSheetRequested();
    /// Leave the screen: back, or home when there is nothing to go back to.
    void leaveRequested();
    void snack(const QString& text, int durationMs);

private:
    std::shared_ptr<RtcMediaStream> streamOf(const QString& source) const;
    void startEngine();
    void onEngineState(RtcCallState state);
    void onActivePeersChanged();
    void onRemoteStreamsChanged();
    void onDeclined(qint64 callId, const QString& username);
    void syncRingback();
    void setProximity();
    bool wantsProximity() const { return !isVideo() && !m_speakerOn; }
    void closeSheetAndLeave();
    QString displayPeer() const;
    QCoro::Task<> runToggleMute();
    QCoro::Task<> runToggleSpeaker();
    QCoro::Task<> runToggleVideo();
    QCoro::Task<> runEnd();
    QCoro::Task<> runRemoteEnded();
    QCoro::Task<> runInvite(QString username);
    QCoro::Task<> stopNative(bool bounded);

    ProviderContainer* m_container = nullptr;
    ContactNames* m_names = nullptr;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<MeshWebrtcCallService> m_engine;
    std::shared_ptr<CallRingbackService> m_ringback;
    std::shared_ptr<CallScreenAwakeService> m_awake;
    std::shared_ptr<CallsRepository> m_calls;

    std::optional<Call> m_call;
    QString m_me;
    RtcCallState m_state = RtcCallState::Connecting;
    QString m_peer;
    bool m_isCaller = false;
    RtcPhase m_phase = RtcPhase::Preparing;
    bool m_declined = false;
    bool m_muted = false;
    bool m_speakerOn = false;
    bool m_handleRemoteEnd = true;
    bool m_ending = false;
    std::optional<qint64> m_connectedAtMs;
    std::unique_ptr<ClockTimer> m_durationTimer;
    qint64 m_elapsedSeconds = 0;
    bool m_cameraOff = false;
    QStringList m_remoteOrder;
    QStringList m_activePeers;
    QStringList m_invited;
    QSet<QString> m_departed;
    bool m_sheetOpen = false;
    bool m_hudVisible = true;
    std::unique_ptr<ClockTimer> m_hudTimer;
    std::optional<QPointF> m_previewOffset;
    bool m_dragging = false;
    bool m_swapped = false;
    bool m_previewLarge = false;
    bool m_isRecording = false;
    QSizeF m_window{1100, 720};
    double m_topInset = 0;
    double m_bottomInset = 0;
    /// A view's sink and the stream it is fed from, so the sink follows a replaced stream
    /// and is let go when the screen goes.
    struct Feed {
        QString source;
        QPointer<QVideoSink> sink;
        std::shared_ptr<RtcMediaStream> stream;
    };
    void refeed();
    QList<Feed> m_feeds;
};
