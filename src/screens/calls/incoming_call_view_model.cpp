/*
 * Takes the data of a ringing call from the route's extra or, when that is no map, from a native
 * channel, and turns the reaction of the user or the server into signals. The call id and extra
 * must be set before componentComplete, which resolves the services, connects the call events and
 * loads the data. The methods answer, decline, declineAndSend and dismiss share m_handled as a
 * gate, and each starts a detached coroutine. The object may go while such a coroutine waits, so a
 * QPointer to it is tested after the wait before members are used or signals emitted.
 */
#include "screens/calls/incoming_call_view_model.h"

#include "core/async/detached.h"
#include "core/async/within_deadline.h"
#include "core/conversation/dm_conversation_id.h"
#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "core/time/clock_provider.h"
#include "core/user/avatar_address.h"
#include "data/http/server_base_url.h"
#include "features/calls/data/calls_providers.h"
#include "features/calls/domain/call_reply_target.h"
#include "features/chat/data/message_send_exception.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/contacts/data/contact_names.h"
#include "platform/channels/native_channel_provider.h"
#include "services/session/session_providers.h"
#include "services/ws/ws_event_router_provider.h"

#include <QCoro/QCoroSignal>
#include <QJSValue>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

/// A map value's text form; absent when it is empty.
std::optional<QString> incomingTextOf(const QVariantMap& map, const char* key)
{
    // A missing key gives an invalid variant, whose text is empty, so missing and empty values are
    // treated alike.
    const QString text = map.value(QString::fromLatin1(key)).toString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

IncomingCallViewModel::IncomingCallViewModel(QObject* parent)
    : QObject(parent)
{
}

IncomingCallViewModel::~IncomingCallViewModel() = default;

void IncomingCallViewModel::setCallId(const QString& id)
{
    // Later writes are ignored, because componentComplete has by then chosen between the route's
    // data and the native side.
    if (m_complete)
        return;
    m_callId = id;
    m_routeCallId = id;
    emit changed();
}

void IncomingCallViewModel::setExtra(const QVariant& extra)
{
    if (m_complete)
        return;
    // An object written in QML can arrive wrapped in a QJSValue; unwrapping it gives the plain map
    // that the type test in componentComplete looks for.
    m_extra = extra.canConvert<QJSValue>() && extra.typeId() == qMetaTypeId<QJSValue>() ? extra.value<QJSValue>().toVariant()
                                                                                         : extra;
    emit changed();
}

void IncomingCallViewModel::componentComplete()
{
    m_complete = true;
    m_container = QmlServices::container(this);
    // Without a container the names and calls stay null, and the methods that use them test for
    // that, so the route's data can still be shown.
    if (m_container) {
        m_names = contactNamesFor(*m_container, this);
        connect(m_names, &ContactNames::changed, this, &IncomingCallViewModel::changed);
        // Calls and events are read in separate try blocks, so a failure of one is logged and
        // leaves the other working.
        try {
            m_calls = m_container->read(callsRepositoryProvider);
        } catch (const std::exception& error) {
            appLog().w(QStringLiteral("[call-ui] chamadas indisponíveis"), error);
        }
        try {
            // The call ended, or the user answered or declined it on another device.
            const std::shared_ptr<WsEventRouter> router = m_container->read(wsEventRouterProvider);
            const auto onEvent = [this](qint64 id) {
                // The id is parsed when the event arrives, not when the connection is made, so an
                // id that loadFromNative supplied later is the one compared.
                if (id == idAsInt())
                    dismiss();
            };
            connect(router.get(), &WsEventRouter::callEnded, this, onEvent);
            connect(router.get(), &WsEventRouter::ringDismissed, this, onEvent);
        } catch (const std::exception& error) {
            appLog().w(QStringLiteral("[call-ui] eventos de chamada indisponíveis"), error);
        }
    }
    // A hash holds the same keys as a map but has another type id; without this conversion the
    // next test would send it to the native path.
    if (m_extra.typeId() == QMetaType::QVariantHash)
        m_extra = m_extra.toMap();
    if (m_extra.typeId() != QMetaType::QVariantMap) {
        m_extra = QVariant();
        // The fields keep their defaults until the native side answers. The signal below shows
        // those defaults, and loadFromNative emits changed again once it has applied the answer.
        detached(loadFromNative(), QStringLiteral("[call-ui] incoming call data"));
        emit changed();
        return;
    }
    const QVariantMap map = m_extra.toMap();
    // The id from setCallId stays in force here, even if the map holds a "call_id" of its own.
    applyMap(map, false);
    m_replySheet = map.value(QStringLiteral("reply_sheet")).toString() == u"1";
    emit changed();
}

// Only non-empty values overwrite a field, so a map without "caller_name" or "mode" leaves
// "Desconhecido" and "audio" in place.
void IncomingCallViewModel::applyMap(const QVariantMap& map, bool withCallId)
{
    if (withCallId)
        if (auto id = incomingTextOf(map, "call_id"))
            m_callId = *id;
    if (auto name = incomingTextOf(map, "caller_name"))
        m_callerName = *name;
    if (auto caller = incomingTextOf(map, "caller"))
        m_caller = *caller;
    if (auto mode = incomingTextOf(map, "mode"))
        m_mode = *mode;
    if (auto inviter = incomingTextOf(map, "invited_by"))
        m_invitedBy = *inviter;
}

QCoro::Task<> IncomingCallViewModel::loadFromNative()
{
    QPointer<IncomingCallViewModel> self(this);
    if (!m_container)
        co_return;
    try {
        const std::shared_ptr<NativeChannel> channel = m_container->read(nativeChannelProvider(QStringLiteral("kova/incoming")));
        auto asking = channel->invokeMethod(QStringLiteral("data"), {});
        const QVariant answer = co_await asking;
        // The screen may have closed while the native side was answering, and applyMap would then
        // write into a destroyed object.
        if (!self)
            co_return;
        applyMap(answer.toMap(), true);
    } catch (const std::exception&) {
        // No native side on the desktop: the route's data is all there is.
        if (!self)
            co_return;
        if (!m_callId)
            m_callId = m_routeCallId;
    }
    emit changed();
}

QString IncomingCallViewModel::displayName() const
{
    // The name from the contacts wins over the one sent with the call, which is used when there is
    // no caller, no name service or no known contact.
    if (m_caller && !m_caller->isEmpty() && m_names)
        if (const auto name = m_names->nameOf(*m_caller))
            return sanitizeForText(*name);
    return sanitizeForText(m_callerName);
}

QString IncomingCallViewModel::avatarUrl() const
{
    if (!m_caller || m_caller->isEmpty())
        return {};
    return avatarAddress(serverBaseUrl().toString(), *m_caller).value_or(QString());
}

QString IncomingCallViewModel::invitedByName() const
{
    const QString inviter = m_invitedBy.value_or(QString()).trimmed();
    if (inviter.isEmpty())
        return {};
    // An inviter without a contact name, or with an empty one, is shown by the trimmed value that
    // came with the call.
    const std::optional<QString> name = m_names ? m_names->nameOf(inviter) : std::nullopt;
    return sanitizeForText(name && !name->isEmpty() ? *name : inviter);
}

QStringList IncomingCallViewModel::quickReplies() const
{
    return {QStringLiteral("Não posso falar agora"), QStringLiteral("Estou em reunião"), QStringLiteral("Já te retorno"),
            QStringLiteral("Te ligo mais tarde")};
}

qint64 IncomingCallViewModel::idAsInt() const
{
    bool ok = false;
    // The flag ok turns false for empty text, for other characters and for a number beyond 64
    // bits: "42" gives 42, "42a" gives 0.
    const qint64 id = m_callId.value_or(QString()).toLongLong(&ok, 10);
    return ok ? id : 0;
}

QString IncomingCallViewModel::replyTarget() const
{
    return callReplyTarget(m_caller, m_invitedBy);
}

void IncomingCallViewModel::answer()
{
    if (m_handled)
        return;
    // Set before the coroutine starts, so a second tap or an event that arrives while the server
    // is being asked returns at the check above.
    m_handled = true;
    emit changed();
    detached(runAnswer(), QStringLiteral("[call-ui] answer"));
}

void IncomingCallViewModel::decline()
{
    if (m_handled)
        return;
    m_handled = true;
    emit changed();
    detached(runDecline(), QStringLiteral("[call-ui] decline"));
}

void IncomingCallViewModel::declineAndSend(const QString& text)
{
    if (m_handled)
        return;
    m_handled = true;
    emit changed();
    detached(runDeclineAndSend(text), QStringLiteral("[call-ui] decline with a reply"));
}

void IncomingCallViewModel::dismiss()
{
    if (m_handled)
        return;
    m_handled = true;
    detached(runDismiss(), QStringLiteral("[call-ui] dismiss"));
}

QCoro::Task<> IncomingCallViewModel::stopRinging()
{
    if (!m_container)
        co_return;
    // The id is copied into the arguments before the wait and no member is used after it. The
    // object may be gone by then, so callers test their own pointer once this returns.
    const QVariantMap arguments{{QStringLiteral("call_id"), m_callId.value_or(QString())}};
    try {
        const std::shared_ptr<NativeChannel> channel = m_container->read(nativeChannelProvider(QStringLiteral("kova/call")));
        auto stopping = channel->invokeMethod(QStringLiteral("stop"), arguments);
        co_await stopping;
    } catch (const std::exception&) {
        // Nothing rings natively on the desktop.
    }
}

QCoro::Task<> IncomingCallViewModel::runAnswer()
{
    QPointer<IncomingCallViewModel> self(this);
    // The local copy shares ownership, so the repository outlives the request even if this object
    // is destroyed meanwhile.
    const std::shared_ptr<CallsRepository> calls = m_calls;
    if (!calls)
        co_return;
    const qint64 id = idAsInt();
    // Taken along with the id before the wait, so the fallback peer below belongs to the call that
    // was answered even if loadFromNative changes m_caller meanwhile.
    const std::optional<QString> caller = m_caller;
    // Starts empty because the result is built either in the try block or, after an exception, as
    // an error in the catch block; both reach the same check below.
    std::optional<Result<Call>> answered;
    try {
        auto answering = calls->answer(id);
        answered.emplace(co_await answering);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call-ui] atender falhou"), error);
        answered.emplace(Err(QStringLiteral("Falha inesperada.")));
    }
    if (!self)
        co_return;
    // The ringing stops whether or not the server accepted the answer, and before the outcome is
    // reported.
    auto stopping = stopRinging();
    co_await stopping;
    if (!self)
        co_return;
    if (!answered->isOk()) {
        // Opens the gate again, so the user can retry or decline after a refusal or an exception.
        m_handled = false;
        emit changed();
        emit snack(sanitizeForText(answered->error()));
        co_return;
    }
    Call call = answered->value();
    // A list that holds only empty names counts as having no peer: peers [""] with caller "ana"
    // becomes ["ana"], and without a caller the list becomes empty.
    const bool anyPeer = std::any_of(call.peers.cbegin(), call.peers.cend(), [](const QString& p) { return !p.isEmpty(); });
    if (!anyPeer)
        call = call.copyWith(caller && !caller->isEmpty() ? QStringList{*caller} : QStringList{});
    emit activeCallRequested(QStringLiteral("/call/active/%1").arg(id), QVariant::fromValue(call));
}

QCoro::Task<bool> IncomingCallViewModel::declineAndStopRinging()
{
    QPointer<IncomingCallViewModel> self(this);
    const std::shared_ptr<CallsRepository> calls = m_calls;
    // A refusal by the server or an exception is only logged, so the ringing still stops and the
    // screen can still close.
    try {
        if (calls) {
            auto declining = calls->decline(idAsInt());
            const Result<void> declined = co_await declining;
            if (!declined.isOk())
                appLog().w(QStringLiteral("[call-ui] recusa não aceita: %1").arg(declined.error()));
        }
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call-ui] recusa falhou"), error);
    }
    if (!self)
        co_return false;
    auto stopping = stopRinging();
    co_await stopping;
    // Tested again because the screen may also have closed during the second wait.
    co_return static_cast<bool>(self);
}

QCoro::Task<> IncomingCallViewModel::runDecline()
{
    QPointer<IncomingCallViewModel> self(this);
    // With no container there is nobody to tell and nothing to stop, so the screen just closes.
    if (m_container) {
        auto declining = declineAndStopRinging();
        co_await declining;
    }
    if (self)
        emit closeRequested();
}

// The text is taken by value: the coroutine keeps its own copy, while a reference could dangle
// after the first wait.
QCoro::Task<> IncomingCallViewModel::runDeclineAndSend(QString text)
{
    QPointer<IncomingCallViewModel> self(this);
    if (!m_container)
        co_return;
    ProviderContainer* container = m_container;
    auto declining = declineAndStopRinging();
    // If the screen went while declining, the coroutine ends here and no message is sent.
    if (!co_await declining)
        co_return;
    const QString target = replyTarget();
    // This value is a choice, not a message: it opens the direct chat with the target, or closes
    // the screen when there is no target.
    if (text == kWriteOwn) {
        if (!target.isEmpty())
            emit chatRequested(QStringLiteral("/chat/%1").arg(dmConversationId(target)));
        else
            emit closeRequested();
        co_return;
    }
    QString error;
    const std::shared_ptr<Clock> clock = container->read(clockProvider);
    if (!target.isEmpty()) {
        try {
            const std::shared_ptr<MessagesRepository> messages = container->read(messagesRepositoryProvider);
            auto sending = withinDeadline(messages->sendTextToPeer(target, text), clock, std::chrono::milliseconds(kSendLimitMs));
            co_await sending;
        } catch (const MessageSendException& failure) {
            // Only this exception carries a text for the user. Other failures are logged and leave
            // error empty, so the screen closes without a snack.
            error = failure.message();
        } catch (const std::exception& failure) {
            appLog().w(QStringLiteral("[call-ui] resposta rápida não enviada"), failure);
        }
    }
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        emit snack(sanitizeForText(error));
        // Keeps the screen open for 3000 ms after the snack is emitted. The timer belongs to this
        // coroutine and comes from the same clock as the send limit.
        std::unique_ptr<ClockTimer> pause = clock->createTimer();
        pause->setSingleShot(true);
        pause->start(std::chrono::milliseconds(kErrorShownMs));
        co_await qCoro(pause.get(), &ClockTimer::timeout);
        // The user may have left during the pause, so the pointer is tested once more before
        // emitting.
        if (!self)
            co_return;
    }
    emit closeRequested();
}

// Sends the server no answer or refusal; it only silences the native side and asks the screen to
// close.
QCoro::Task<> IncomingCallViewModel::runDismiss()
{
    QPointer<IncomingCallViewModel> self(this);
    auto stopping = stopRinging();
    co_await stopping;
    if (self)
        emit closeRequested();
}
