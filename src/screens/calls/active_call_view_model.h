#pragma once

#include "features/calls/domain/call.h"
#include "features/calls/domain/rtc_call_state.h"
#include "screens/calls/self_view_placement.h"

#include <QObject>
#include <QPointF>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class CallClosing;
class CallHud;
class CallInviteFlow;
class CallMediaControls;
class CallParticipants;
class CallProgress;
class CallRecordingControl;
class CallVideoFeeds;
class MeshWebrtcCallService;
class ProviderContainer;
class RtcMediaStream;
struct CallDecline;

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
///
/// A front over single-job parts, made once the screen has its services: CallProgress
/// (engine start, state, ringback, duration), CallClosing (the three paths), CallMediaControls
/// (microphone, speaker, camera, wake lock), CallParticipants (roster, title, tiles, invite
/// candidates), CallInviteFlow, CallRecordingControl, CallHud (the overlay's fade),
/// SelfViewPlacement (the self view) and CallVideoFeeds (the views' sinks). A decline another
/// participant sends reaches it straight from the live event router.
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
    bool muted() const;
    bool speakerOn() const;
    bool cameraOff() const;
    bool isRecording() const;
    QVariantList roster() const;
    bool showsRoster() const;
    bool canAddParticipant() const;
    bool sheetOpen() const;
    QVariantList inviteCandidates() const;
    bool hudVisible() const;
    bool swapped() const { return m_selfView.swapped(); }
    bool mainShowsVideo() const;
    bool selfViewShown() const;
    QString mainSource() const { return swapped() ? QStringLiteral("local") : QStringLiteral("remote"); }
    QString selfSource() const { return swapped() ? QStringLiteral("remote") : QStringLiteral("local"); }
    bool dragging() const { return m_selfView.dragging(); }
    double previewX() const { return previewPosition().x(); }
    double previewY() const { return previewPosition().y(); }
    double previewWidth() const { return geometry().size().width(); }
    double previewHeight() const { return geometry().size().height(); }
    QVariantList groupTiles() const;

    /// The other participants shown (user names).
    QStringList rosterNames() const;
    QPointF previewPosition() const { return m_selfView.position(); }
    SelfViewGeometry geometry() const { return m_selfView.geometry(); }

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
    /// Shows a source ("local", "remote" or "peer:<user name>") in a view's video sink (a
    /// VideoOutput's QVideoSink or a VideoPicture's sink).
    Q_INVOKABLE void attachVideo(const QString& source, QObject* sink);
    Q_INVOKABLE void detachVideo(const QString& source, QObject* sink);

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
    /// Builds the parts over the container's services; false when a service is missing.
    bool assemble(ProviderContainer& container);
    void followEngine();
    void onEngineState(RtcCallState state);
    void onDeclined(const CallDecline& decline);
    void leave();
    std::shared_ptr<RtcMediaStream> streamOf(const QString& source) const;
    bool ownCameraSends() const;

    std::optional<Call> m_call;
    ProviderContainer* m_container = nullptr;
    std::shared_ptr<MeshWebrtcCallService> m_engine;
    SelfViewPlacement m_selfView;
    std::unique_ptr<CallVideoFeeds> m_feeds;
    std::unique_ptr<CallProgress> m_progress;
    std::unique_ptr<CallClosing> m_closing;
    std::unique_ptr<CallMediaControls> m_controls;
    std::unique_ptr<CallParticipants> m_participants;
    std::unique_ptr<CallInviteFlow> m_invite;
    std::unique_ptr<CallRecordingControl> m_recording;
    std::unique_ptr<CallHud> m_hud;
};
