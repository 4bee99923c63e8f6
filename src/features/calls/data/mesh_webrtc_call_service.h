#pragma once

#include "core/time/clock.h"
#include "features/calls/data/webrtc_call_service.h"
#include "features/calls/domain/call.h"
#include "features/calls/domain/rtc_call_state.h"
#include "platform/webrtc/web_rtc_stack.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CallSignaling;
class WakeSignal;
class CallsApi;
class IceConfigApi;

/// The call engine: a full mesh of WebRTC peer connections, one to every other participant
/// of the one current call, signalled through the chat server.
///
/// Signals arrive from the server's poll (every second, every third second once a peer has
/// connected) and from the real-time channel (onSignal); the call's state is checked on the
/// server every six seconds. A peer connection is built, and local media sent, only to users
/// known to be in the call: the call's participants, participants reported as accepted,
/// users invited from this client, or a fresh state query that lists them. A signal from
/// anyone else asks the server once and is held meanwhile; if the answer still lacks the
/// sender, the signal is consumed and ignored.
///
/// A start while a teardown runs waits for it; every continuation checks the call's
/// generation after each wait, so nothing of an earlier call touches the next one. Each
/// release step of a teardown is bounded to 3 s.
class MeshWebrtcCallService final : public QObject, public WebrtcCallService {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<std::shared_ptr<CallSignaling>()> signaling;
        std::function<std::shared_ptr<IceConfigApi>()> iceConfig;
        std::function<std::shared_ptr<CallsApi>()> callsApi;
        std::function<std::shared_ptr<WebRtcStack>()> stack;
        std::shared_ptr<Clock> clock;
    };

    static constexpr std::chrono::milliseconds kPollInterval{1000};
    static constexpr std::chrono::milliseconds kReleaseStepLimit{3000};
    static constexpr qint64 kIceCacheMs = 300'000;

    explicit MeshWebrtcCallService(Dependencies dependencies, QObject* parent = nullptr);
    ~MeshWebrtcCallService() override;

    QCoro::Task<> startOutgoing(Call call, QString me, QStringList participants);
    QCoro::Task<> acceptIncoming(Call call, QString me, QStringList participants);
    QCoro::Task<> hangup() override;
    QCoro::Task<bool> onSignal(CallSignal signal) override;
    void syncParticipants(qint64 callId, const QJsonArray& participants) override;
    std::optional<qint64> currentCallId() const override;

    /// A user this client invited into the current call counts as a participant.
    void noteInvited(const QString& username);

    QCoro::Task<> toggleMute();
    QCoro::Task<> toggleVideo();
    QCoro::Task<> switchCamera();
    QCoro::Task<> setSpeaker(bool on);

    bool muted() const { return m_muted; }
    bool speakerOn() const { return m_speakerOn; }
    bool cameraOff() const { return m_cameraOff; }
    std::shared_ptr<RtcMediaStream> localStream() const { return m_localMedia; }
    std::shared_ptr<RtcMediaStream> remoteStream() const { return m_remoteStream; }
    /// Every peer's current remote stream, by user name.
    QHash<QString, std::shared_ptr<RtcMediaStream>> remoteStreams() const { return m_remoteStreams; }
    /// The user names of remoteStreams in the order their media first arrived.
    QStringList remoteStreamOrder() const
    {
        QStringList order;
        for (const QString& name : m_remoteOrder)
            if (m_remoteStreams.contains(name))
                order << name;
        return order;
    }
    QStringList activePeers() const { return m_activePeers; }
    /// Lower-cased user names of participants who declined, left or were missed.
    QSet<QString> departedPeers() const { return m_departedPeers; }
    RtcPhase phase() const { return m_phase; }
    /// Why the last call could not capture media (empty when it could): the stack's text for
    /// the user, such as the calls being unavailable on this computer.
    QString failure() const { return m_failure; }

    /// The offer rule, names compared lower-cased: the initiator offers to everyone, nobody
    /// offers to the initiator, otherwise the name that sorts first offers.
    static bool meshOffersTo(const QString& initiator, const QString& me, const QString& peer);

signals:
    /// The engine's state; a listener hears only what is emitted after it connected.
    void callState(RtcCallState state);
    void localStreamChanged();
    void remoteStreamChanged();
    void remoteStreamsChanged();
    void activePeersChanged();
    void departedPeersChanged();
    void phaseChanged();
    void failureChanged();
    /// A teardown finished (a waiting start goes on).
    void teardownFinished();
    /// A signal poll that ran has finished (for observers that follow the polling).
    void pollSettled();

private:
    struct Peer {
        QString username;
        std::shared_ptr<RtcPeerConnection> pc;
        std::shared_ptr<RtcMediaStream> remoteStream;
        QList<RtcIceCandidate> pendingCandidates;
        bool configuring = false;
    };

    QCoro::Task<> start(Call call, bool isCaller, QString me, QStringList participants);
    std::shared_ptr<Peer> peerNamed(const QString& username) const;
    std::shared_ptr<Peer> createPeer(const QString& username);
    QCoro::Task<> configurePeer(std::shared_ptr<Peer> peer, std::optional<QJsonObject> configuration);
    void installHandlers(const std::shared_ptr<Peer>& peer, RtcPeerConnection* pc);
    void onRemoteStream(const std::shared_ptr<Peer>& peer, std::shared_ptr<RtcMediaStream> stream);
    void onConnectionState(const std::shared_ptr<Peer>& peer, RtcConnectionState state);
    bool allClosed() const;
    QCoro::Task<> sendOffer(std::shared_ptr<Peer> peer);
    QCoro::Task<> send(QString to, QString type, QJsonValue payload);
    QCoro::Task<> pollSignals();
    QCoro::Task<> pollOnce();
    QCoro::Task<bool> applySignal(std::shared_ptr<Peer> peer, CallSignal signal);
    QCoro::Task<> drainCandidates(std::shared_ptr<Peer> peer);
    QCoro::Task<> restartIce(std::shared_ptr<Peer> peer);
    QCoro::Task<> refreshParticipants(QString sender);
    QCoro::Task<> removePeer(QString username);
    QCoro::Task<> teardown();
    QCoro::Task<> teardownInternal();
    QCoro::Task<> runReleaseStep(QCoro::Task<> step);
    QCoro::Task<QJsonObject> iceConfig();
    QCoro::Task<QJsonObject> iceConfigOrEmpty();
    bool isKnown(const QString& username) const;
    bool isCurrent(quint64 generation) const { return m_generation == generation && m_call.has_value(); }
    RtcOfferOptions offerOptions() const;
    void applyTrackFlags();
    void publishPeers();
    void publishRemoteStreams(QHash<QString, std::shared_ptr<RtcMediaStream>> streams);
    void setDepartedPeers(QSet<QString> departed);
    void setPhase(RtcPhase phase);
    void setFailure(const QString& failure);
    void emitState(RtcCallState state) { emit callState(state); }

    Dependencies m_deps;

    std::optional<Call> m_call;
    bool m_isCaller = false;
    QString m_me;
    CallKind m_kind = CallKind::Audio;
    std::shared_ptr<RtcMediaStream> m_localMedia;
    QList<std::shared_ptr<Peer>> m_peers;
    bool m_muted = false;
    bool m_speakerOn = false;
    bool m_cameraOff = false;
    std::shared_ptr<RtcMediaStream> m_remoteStream;
    QHash<QString, std::shared_ptr<RtcMediaStream>> m_remoteStreams;
    QStringList m_remoteOrder;
    QStringList m_activePeers;
    QSet<QString> m_departedPeers;
    RtcPhase m_phase = RtcPhase::Preparing;
    QString m_failure;
    bool m_connected = false;
    bool m_tearingDown = false;
    /// Fires once when the running teardown ends.
    std::shared_ptr<WakeSignal> m_teardownDone;
    std::optional<QJsonObject> m_iceCache;
    qint64 m_iceCacheAtMs = 0;
    std::unique_ptr<ClockTimer> m_pollTimer;
    int m_pollTick = 0;
    bool m_pollInFlight = false;
    qint64 m_signalCursor = 0;
    QSet<qint64> m_seenSignalIds;

    /// Counts starts and hang-ups: a continuation that finds another number stops.
    quint64 m_generation = 0;
    /// Lower-cased names of the users known to be in the call.
    QSet<QString> m_known;
    /// Lower-cased senders a state query is being made for, and those it did not list.
    QSet<QString> m_refreshing;
    QSet<QString> m_strangers;
};
