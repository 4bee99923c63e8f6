/*
 * Connects the message field of a conversation to its `ChatController`. The controller holds the
 * draft, reply, recording and link address; this object reads them on demand and forwards
 * commands, so each controller change is passed on as one `stateChanged`. What it keeps itself is
 * the link preview, which waits for the address to settle and then follows an asynchronous value,
 * and the mention list, which is recomputed from the text and caret. Edits to the text are
 * returned to the caller as text plus caret and do not touch the draft here.
 */
#include "screens/chat/composer/chat_composer_view_model.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/ecma_text.h"
#include "core/text/sanitize.h"
#include "core/time/clock_provider.h"
#include "data/http/server_base_url.h"
#include "features/chat/data/chat_media_services.h"
#include "features/chat/data/clipboard_paste_service.h"
#include "features/chat/domain/mentions.h"
#include "features/chat/domain/message_media.h"
#include "features/chat/domain/previa_da_citacao.h"
#include "screens/chat/composer/composer_text.h"
#include "screens/chat/controller/chat_controller.h"
#include "screens/chat/controller/chat_controller_provider.h"
#include "features/link_preview/data/link_preview_providers.h"
#include "features/link_preview/domain/link_preview_card_data.h"
#include "platform/media/media_platform_providers.h"

#include <QJsonObject>
#include <QMimeData>

#include <algorithm>

namespace {

QVariantMap composerEditMap(const ComposerText::Edit& edit)
{
    return {{QStringLiteral("text"), edit.text}, {QStringLiteral("caret"), edit.caret}};
}

// The keys are the same ones `setMentionCandidates` reads, so a list taken from this object can be
// given back to it.
QVariantMap composerCandidateMap(const MentionCandidate& candidate)
{
    return {{QStringLiteral("username"), candidate.username}, {QStringLiteral("displayName"), candidate.displayName}};
}

} // namespace

ChatComposerViewModel::ChatComposerViewModel(QObject* parent)
    : QObject(parent)
{
}

ChatComposerViewModel::~ChatComposerViewModel() = default;

void ChatComposerViewModel::componentComplete()
{
    // From here on `connectToContainer` may act; an id set earlier only took note of the
    // conversation.
    m_completed = true;
    m_container = QmlServices::container(this);
    if (m_container)
        connect(m_container.data(), &ProviderContainer::invalidated, this, [this](const QString& key) {
            // A new messages repository rebuilt the conversation's controller: follow it.
            if (m_conversationId > 0 && key == chatControllerProvider(m_conversationId).key())
                QMetaObject::invokeMethod(this, &ChatComposerViewModel::connectToContainer, Qt::QueuedConnection);
        });
    // A controller that was already attached is kept.
    if (!m_controller)
        connectToContainer();
}

void ChatComposerViewModel::setConversationId(qint64 id)
{
    if (id == m_conversationId)
        return;
    m_conversationId = id;
    emit conversationIdChanged();
    // The open list and its position belong to the text of the conversation being left.
    closeMentions();
    connectToContainer();
}

void ChatComposerViewModel::connectToContainer()
{
    // Needs completion, a container and a positive id. `setConversationId` and `componentComplete`
    // both call it, so they may come in either order and the later one connects.
    if (!m_completed || !m_container || m_conversationId <= 0)
        return;
    try {
        attach(m_container->read(chatControllerProvider(m_conversationId)));
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[composer] controlador da conversa %1 indisponível").arg(m_conversationId), error);
    }
}

void ChatComposerViewModel::attach(std::shared_ptr<ChatController> controller)
{
    // Returning early for the same controller avoids dropping and remaking its connections when
    // the container gives back the one already in use.
    if (controller == m_controller)
        return;
    disconnect(m_stateConnection);
    disconnect(m_levelConnection);
    m_controller = std::move(controller);
    if (m_controller) {
        m_stateConnection =
            connect(m_controller.get(), &ChatController::stateChanged, this, &ChatComposerViewModel::onControllerState);
        m_levelConnection =
            connect(m_controller.get(), &ChatController::amplitudeLevel, this, &ChatComposerViewModel::amplitudeLevel);
    }
    // The new controller may never signal by itself, so its present state is announced at once.
    // This also runs for a null controller, which empties the properties and clears the preview.
    onControllerState();
}

void ChatComposerViewModel::onControllerState()
{
    emit stateChanged();
    // Runs on every state change, such as each draft update; `schedulePreview` ignores an address
    // it already has, so typing on after a link does not push its preview back.
    schedulePreview(linkPreviewUrl());
}

// --- State ----------------------------------------------------------------------------

QString ChatComposerViewModel::draft() const
{
    return m_controller ? m_controller->state().draft : QString();
}

bool ChatComposerViewModel::canSend() const
{
    // A draft of nothing but white space counts as empty.
    return !EcmaText::isBlank(draft());
}

bool ChatComposerViewModel::sending() const
{
    return m_controller && m_controller->state().sending;
}

bool ChatComposerViewModel::recording() const
{
    return m_controller && m_controller->state().recording;
}

bool ChatComposerViewModel::hasReply() const
{
    return m_controller && m_controller->state().replyTo.has_value();
}

QString ChatComposerViewModel::replyTitle() const
{
    if (!hasReply())
        return {};
    const QString sender = m_controller->state().replyTo->sender;
    // Names are looked up by the sender in lower case, so the keys of `senderNames` have to be in
    // lower case too. A missing or blank name falls back to the sender as given.
    const QString name = m_senderNames.value(EcmaText::toLowerCase(sender)).toString().trimmed();
    return sanitizeForText(name.isEmpty() ? sender : name);
}

QString ChatComposerViewModel::replyText() const
{
    return hasReply() ? previaDaCitacao(*m_controller->state().replyTo) : QString();
}

QString ChatComposerViewModel::replyImageUrl() const
{
    if (!hasReply())
        return {};
    return MessageMedia::imageUrlForMessage(*m_controller->state().replyTo, serverBaseUrl()).value_or(QString());
}

QString ChatComposerViewModel::linkPreviewUrl() const
{
    return m_controller ? m_controller->state().linkPreviewUrl.value_or(QString()) : QString();
}

void ChatComposerViewModel::setSenderNames(const QVariantMap& names)
{
    if (names == m_senderNames)
        return;
    m_senderNames = names;
    // `replyTitle` depends on these names and is announced by the state signal.
    emit stateChanged();
}

QVariantList ChatComposerViewModel::mentionCandidates() const
{
    QVariantList out;
    for (const MentionCandidate& candidate : m_candidates)
        out.append(composerCandidateMap(candidate));
    return out;
}

void ChatComposerViewModel::setMentionCandidates(const QVariantList& candidates)
{
    QList<MentionCandidate> next;
    for (const QVariant& item : candidates) {
        const QVariantMap map = item.toMap();
        const QString username = map.value(QStringLiteral("username")).toString();
        // Entries without a username are skipped, as completing a mention inserts the username. A
        // missing display name is let through as an empty string.
        if (username.isEmpty())
            continue;
        next.append({username, map.value(QStringLiteral("displayName")).toString()});
    }
    if (next == m_candidates)
        return;
    m_candidates = next;
    emit mentionCandidatesChanged();
    // With no candidates left an open list has nothing to offer. Otherwise rows already showing
    // stay until the next `updateMentions`.
    if (m_candidates.isEmpty())
        closeMentions();
}

// --- Commands -------------------------------------------------------------------------

void ChatComposerViewModel::updateDraft(const QString& text)
{
    // The comparison breaks the circle between field and controller: text that came from the
    // controller's draft is not written back to it.
    if (m_controller && text != m_controller->state().draft)
        m_controller->updateDraft(text);
}

bool ChatComposerViewModel::send()
{
    // The answer tells whether the message was handed to the controller, not whether it was
    // delivered.
    if (!m_controller || !canSend())
        return false;
    closeMentions();
    m_controller->send();
    return true;
}

void ChatComposerViewModel::cancelReply()
{
    if (m_controller)
        m_controller->setReplyTo(std::nullopt);
}

void ChatComposerViewModel::dismissLinkPreview()
{
    if (m_controller)
        m_controller->descartarLinkPreview();
}

void ChatComposerViewModel::replyTo(const QVariantMap& message)
{
    if (!m_controller)
        return;
    // The map is read as a message's JSON, so its keys must be those `Message::fromJson` knows.
    // The conversation id comes from this object.
    m_controller->setReplyTo(
        Message::fromJson(QJsonObject::fromVariantMap(message), m_conversationId, QDateTime::currentDateTime()));
}

void ChatComposerViewModel::startRecording()
{
    // The task holds the controller itself and not this object, so a change of conversation
    // meanwhile does not redirect the command. The same goes for the two commands below.
    if (const std::shared_ptr<ChatController> controller = m_controller)
        detached([controller] { return controller->startAudioRecording(); },
                 QStringLiteral("[composer] iniciar gravação"));
}

void ChatComposerViewModel::stopAndSendRecording()
{
    if (const std::shared_ptr<ChatController> controller = m_controller)
        detached([controller] { return controller->stopAndSendAudio(); }, QStringLiteral("[composer] enviar gravação"));
}

void ChatComposerViewModel::cancelRecording()
{
    if (const std::shared_ptr<ChatController> controller = m_controller)
        detached([controller] { return controller->cancelAudioRecording(); },
                 QStringLiteral("[composer] cancelar gravação"));
}

// --- Link preview ---------------------------------------------------------------------

void ChatComposerViewModel::schedulePreview(const QString& address)
{
    if (address == m_scheduledAddress)
        return;
    m_scheduledAddress = address;
    if (m_previewTimer)
        m_previewTimer->stop();
    if (address.isEmpty()) {
        // The strip goes away; the next address starts over.
        m_settledAddress.clear();
        setPreview(std::nullopt);
        return;
    }
    // Made on first need, so a composer that never sees a link has no timer. It comes from the
    // container's clock; if that cannot be read, the address does not settle and no preview is
    // fetched.
    if (!m_previewTimer && m_container) {
        try {
            m_previewTimer = m_container->read(clockProvider)->createTimer();
            m_previewTimer->setSingleShot(true);
            connect(m_previewTimer.get(), &ClockTimer::timeout, this, &ChatComposerViewModel::settlePreview);
        } catch (const std::exception& error) {
            appLog().w(QStringLiteral("[composer] relógio indisponível"), error);
        }
    }
    emit previewChanged(); // a new address hides the strip until it settles
    if (m_previewTimer)
        m_previewTimer->start(std::chrono::milliseconds(kPreviewDelayMs));
}

void ChatComposerViewModel::settlePreview()
{
    if (m_scheduledAddress.isEmpty() || !m_container)
        return;
    m_settledAddress = m_scheduledAddress;
    // The previous address is let go completely first: its signal, its lease and its result.
    disconnect(m_previewConnection);
    m_previewLease.reset();
    m_preview.reset();
    std::shared_ptr<AsyncValue<std::optional<LinkPreview>>> value;
    try {
        // The lease is kept in a member because the handler below holds the value only weakly.
        m_previewLease = m_container->lease(linkPreviewProvider(m_settledAddress));
        value = m_previewLease.get();
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[composer] prévia do link indisponível"), error);
    }
    // Reached with no value when the lease failed; the strip then stays hidden for this address.
    if (!value) {
        setPreview(std::nullopt);
        return;
    }
    const QString address = m_settledAddress;
    // The weak pointer keeps the value from owning, through its own connection, a handler that
    // owns the value. The captured address rejects an answer that arrives after another address
    // has settled.
    const auto show = [this, address, weak = std::weak_ptr(value)] {
        const auto current = weak.lock();
        if (!current || address != m_settledAddress || current->isLoading())
            return;
        // Two levels of absence are folded into one: no value at all, and a value saying that the
        // link has no preview.
        setPreview(current->value() ? *current->value() : std::nullopt);
    };
    m_previewConnection = connect(value.get(), &AsyncValueBase::changed, this, show);
    setPreview(std::nullopt);
    // A value that is already loaded may not signal again, so it is looked at once by hand after
    // connecting.
    show();
}

void ChatComposerViewModel::setPreview(std::optional<LinkPreview> preview)
{
    m_preview = std::move(preview);
    // The card's map is built once per preview here instead of at each read by the view.
    m_previewData = m_preview ? linkPreviewCardData(*m_preview, serverBaseUrl().toString()) : QVariantMap();
    emit previewChanged();
}

bool ChatComposerViewModel::previewVisible() const
{
    // The strip shows only while the looked-up address is still the controller's. If A has settled
    // and the draft moves to B, A's card hides at once; going back to A before B settles shows it
    // again, as its preview is still held.
    return !m_settledAddress.isEmpty() && m_settledAddress == linkPreviewUrl() && m_preview && m_preview->hasContent();
}

// --- Mentions -------------------------------------------------------------------------

void ChatComposerViewModel::updateMentions(const QString& text, int selectionStart, int selectionEnd)
{
    // A mention is completed at a caret, so a selected range closes the list, as does a negative
    // position.
    if (m_candidates.isEmpty() || selectionStart != selectionEnd || selectionStart < 0) {
        closeMentions();
        return;
    }
    const std::optional<MentionQuery> query = findMentionQuery(text, selectionStart);
    if (!query) {
        closeMentions();
        return;
    }
    const QList<MentionCandidate> rows = filterMentionCandidates(m_candidates, query->query);
    if (rows.isEmpty()) {
        closeMentions();
        return;
    }
    m_mentionRows = rows;
    m_mentionAt = query->start;
    // The highlight keeps its row number as the list narrows: at index 4 with three rows left it
    // moves to 2, the last one.
    m_mentionIndex = std::clamp(m_mentionIndex, 0, int(rows.size()) - 1);
    emit mentionsChanged();
}

void ChatComposerViewModel::moveMentionHighlight(int delta)
{
    if (m_mentionRows.isEmpty())
        return;
    const int n = int(m_mentionRows.size());
    // Wraps both ways. The remainder of a negative number is negative in C++, hence the added n:
    // with three rows, going up from 0 gives -1 % 3 = -1, then 2 % 3 = 2. Going down from 2 gives
    // 0.
    m_mentionIndex = ((m_mentionIndex + delta) % n + n) % n;
    emit mentionsChanged();
}

void ChatComposerViewModel::closeMentions()
{
    // Most calls find the list closed already; returning here spares the view a signal for each of
    // them.
    if (m_mentionRows.isEmpty() && m_mentionAt < 0 && m_mentionIndex == 0)
        return;
    m_mentionRows.clear();
    m_mentionAt = -1;
    m_mentionIndex = 0;
    emit mentionsChanged();
}

QVariantList ChatComposerViewModel::mentionRows() const
{
    QVariantList out;
    for (const MentionCandidate& candidate : m_mentionRows)
        out.append(composerCandidateMap(candidate));
    return out;
}

QVariantMap ChatComposerViewModel::chooseMention(const QString& text, int caret, int index)
{
    // A negative index means the highlighted row, as when choosing by keyboard.
    const int row = index < 0 ? m_mentionIndex : index;
    // The position and rows are copied first because `closeMentions` clears them. The list closes
    // even when the choice turns out to be invalid, and the caller then gets an empty map.
    const qsizetype at = m_mentionAt;
    const QList<MentionCandidate> rows = m_mentionRows;
    closeMentions();
    if (row < 0 || row >= rows.size())
        return {};
    const std::optional<ComposerText::Edit> edit = ComposerText::completeMention(text, at, caret, rows.at(row).username);
    return edit ? composerEditMap(*edit) : QVariantMap();
}

QVariantMap ChatComposerViewModel::insertAtCaret(const QString& text, int selectionStart, int selectionEnd,
                                                 const QString& inserted) const
{
    // Works only on the text passed in; the draft changes when the field reports its new text
    // through `updateDraft`.
    return composerEditMap(ComposerText::insertAtCaret(text, selectionStart, selectionEnd, inserted));
}

// --- Paste ----------------------------------------------------------------------------

void ChatComposerViewModel::paste()
{
    detached(runPaste(), QStringLiteral("[composer] colar"));
}

QCoro::Task<> ChatComposerViewModel::runPaste()
{
    // This object can be destroyed while the clipboard is being read, so after the wait `self` is
    // checked before any member is touched.
    QPointer<ChatComposerViewModel> self(this);
    const QPointer<ProviderContainer> container = m_container;
    if (!container)
        co_return;
    // Made at the first paste and reused. The local copy below keeps the service alive through the
    // wait even if this object goes.
    if (!m_paste)
        m_paste = createClipboardPasteService(*container);
    const std::shared_ptr<ClipboardPasteService> service = m_paste;
    auto reading = service->readMedia(); // never fails: an unreadable clipboard gives nothing
    const std::optional<PastedMedia> pasted = co_await reading;
    if (!self)
        co_return;
    // Media comes before text: a clipboard holding both is pasted as media only. The controller is
    // read after the wait, so the media goes to the conversation attached by then; with none
    // attached the text is tried.
    if (pasted && m_controller) {
        m_controller->receivePastedMedia(*pasted);
        emit pastedMedia(pasted->media.name, pasted->media.mime,
                         pasted->kind == MediaKind::image ? QStringLiteral("image") : QStringLiteral("file"));
        co_return;
    }
    QString text;
    try {
        // The container is held weakly and may be gone after the wait, so it is tested again.
        const QMimeData* data = container ? container->read(clipboardProvider)->mimeData() : nullptr;
        if (data && data->hasText())
            text = data->text();
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[composer] área de transferência indisponível"), error);
    }
    // The text goes out as a signal because the caret is known only to the field. An empty one is
    // not announced.
    if (!text.isEmpty())
        emit pasteText(text);
}
