#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

class CallParticipants;
class CallsRepository;
class MeshWebrtcCallService;

/// Inviting someone into the call from the call screen: the add control asks for the invite
/// sheet (once while it is open); the user chosen there is invited through the server and,
/// once the server agrees, expected by the engine and shown among the participants. The
/// outcome is told as a snack ("Convite enviado." or the server's text).
class CallInviteFlow : public QObject {
    Q_OBJECT
public:
    static constexpr int kNoticeMs = 4000;

    CallInviteFlow(std::shared_ptr<CallsRepository> calls, std::shared_ptr<MeshWebrtcCallService> engine,
                   CallParticipants* participants, qint64 callId, QObject* parent = nullptr);

    bool sheetOpen() const { return m_sheetOpen; }
    /// The add control: asks for the sheet unless it is open.
    void open();
    /// The sheet closed with a user name ("" when dismissed).
    void chosen(const QString& username);

signals:
    void changed();
    void sheetRequested();
    void snack(const QString& text, int durationMs);

private:
    QCoro::Task<> runInvite(QString username);

    std::shared_ptr<CallsRepository> m_calls;
    std::shared_ptr<MeshWebrtcCallService> m_engine;
    CallParticipants* m_participants = nullptr;
    qint64 m_callId = 0;
    bool m_sheetOpen = false;
};
