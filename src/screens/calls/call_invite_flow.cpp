/*
 * Takes an invitation from the sheet to the server and then to the engine and the roster.
 * m_sheetOpen pairs each open with one chosen, so a repeated call of either has no effect. The
 * request runs detached, and its outcome is shown as a snack.
 */
#include "screens/calls/call_invite_flow.h"

#include "core/async/detached.h"
#include "core/text/sanitize.h"
#include "features/calls/data/calls_repository.h"
#include "features/calls/data/mesh_webrtc_call_service.h"
#include "screens/calls/call_participants.h"

#include <QPointer>

CallInviteFlow::CallInviteFlow(std::shared_ptr<CallsRepository> calls, std::shared_ptr<MeshWebrtcCallService> engine,
                               CallParticipants* participants, qint64 callId, QObject* parent)
    : QObject(parent)
    , m_calls(std::move(calls))
    , m_engine(std::move(engine))
    , m_participants(participants)
    , m_callId(callId)
{
}

void CallInviteFlow::open()
{
    if (m_sheetOpen)
        return;
    m_sheetOpen = true;
    emit changed();
    emit sheetRequested();
}

void CallInviteFlow::chosen(const QString& username)
{
    if (!m_sheetOpen)
        return;
    // Cleared for a dismissal too, so that the sheet can be opened again.
    m_sheetOpen = false;
    emit changed();
    if (username.isEmpty() || !m_calls)
        return;
    detached(runInvite(username), QStringLiteral("[call-ui] invite"));
}

QCoro::Task<> CallInviteFlow::runInvite(QString username)
{
    QPointer<CallInviteFlow> self(this);
    const std::shared_ptr<CallsRepository> calls = m_calls;
    const std::shared_ptr<MeshWebrtcCallService> engine = m_engine;
    auto inviting = calls->invite(m_callId, username);
    const Result<Call> invited = co_await inviting;
    // The screen may have closed while the server answered. m_participants is not owned, so it is
    // used only after this check and must outlive this object.
    if (!self)
        co_return;
    // A refused invitation leaves the engine and the roster untouched.
    if (!invited.isOk()) {
        emit snack(sanitizeForText(invited.error()), kNoticeMs);
        co_return;
    }
    // The engine connects to an invitee who answers.
    if (engine)
        engine->noteInvited(username);
    m_participants->noteInvited(username);
    emit snack(QStringLiteral("Convite enviado."), kNoticeMs);
}
