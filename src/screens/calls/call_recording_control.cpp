/*
 * Flips the recording mark and tells the other participants by chat message. The mark changes and
 * is announced first; storing it and sending the notices are launched afterwards and not waited
 * for, so neither delays the control.
 */
#include "screens/calls/call_recording_control.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/text/sanitize.h"
#include "features/calls/data/calls_repository.h"
#include "features/chat/data/messages_repository.h"
#include "screens/calls/call_screen_rules.h"

CallRecordingControl::CallRecordingControl(std::shared_ptr<CallsRepository> calls, Messages messages, Call call,
                                           QString me, QObject* parent)
    : QObject(parent)
    , m_calls(std::move(calls))
    , m_messages(std::move(messages))
    , m_call(std::move(call))
    , m_me(std::move(me))
{
    m_recording = m_calls->isRecording(m_call.id);
}

void CallRecordingControl::toggle()
{
    const bool recording = !m_recording;
    m_recording = recording;
    emit changed();
    detached(m_calls->setRecording(m_call.id, recording), QStringLiteral("[call-ui] recording flag"));
    const QString text = sanitizeForText(CallScreenRules::recordingNotice(recording));
    const QStringList targets = CallScreenRules::recordingTargets(m_call, m_me);
    // With nobody to tell, the messages engine is not even looked up.
    if (targets.isEmpty())
        return;
    std::shared_ptr<MessagesRepository> messages;
    try {
        messages = m_messages();
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call-ui] avisos de gravação sem mensagens"), error);
        // Only the notices are given up; the mark has already changed and its storing is under
        // way.
        return;
    }
    // Each recipient gets a separate task, started without waiting for the previous send.
    for (const QString& target : targets)
        detached([messages, target, text]() -> QCoro::Task<> {
            auto sending = messages->sendTextToPeer(target, text);
            co_await sending;
        }, QStringLiteral("[call-ui] recording notice"));
}
