/*
 * Takes a picked or pasted file through a preview to a send on the conversation's controller. A
 * menu pick awaits the controller's picker, a paste arrives by signal, and both end in offer,
 * which stores the file as pending and asks for the sheet. Confirming empties the pending slot and
 * starts the detached send; cancelling empties it without sending. A generation number shared by
 * attach and cancel makes a late picker result count only if neither has run since. Changing the
 * conversation cancels first and then reads the new controller.
 */
#include "screens/chat/attach/attach_flow.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "features/chat/domain/message_media.h"
#include "screens/chat/controller/chat_controller.h"
#include "screens/chat/controller/chat_controller_provider.h"

#include <QVariantMap>

AttachFlow::AttachFlow(QObject* parent)
    : QObject(parent)
{
}

AttachFlow::~AttachFlow()
{
    // the screen went: a camera its menu opened closes with it
    if (m_controller)
        m_controller->closeCamera();
}

const QList<AttachFlow::MenuEntry>& AttachFlow::entries()
{
    // The positions here are the indices runAttach switches on, so an entry added or moved needs
    // the matching case changed too. Videos are previewed as files but sent as videos, which is
    // why the two fields are separate.
    static const QList<MenuEntry> list{
        {QStringLiteral("Galeria"), QStringLiteral("photoLibrary"), MediaKind::image, SendAs::image},
        {QStringLiteral("Câmera (foto)"), QStringLiteral("photoCamera"), MediaKind::image, SendAs::image},
        {QStringLiteral("Gravar vídeo"), QStringLiteral("videocam"), MediaKind::file, SendAs::video},
        {QStringLiteral("Vídeo (galeria)"), QStringLiteral("videoLibrary"), MediaKind::file, SendAs::video},
        {QStringLiteral("Documento"), QStringLiteral("insertDriveFile"), MediaKind::file, SendAs::file},
    };
    return list;
}

std::optional<QString> AttachFlow::captionToSend(const QString& caption)
{
    const QString trimmed = caption.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

AttachFlow::SendAs AttachFlow::sendAsForPaste(MediaKind kind)
{
    return kind == MediaKind::image ? SendAs::image : SendAs::file;
}

QString AttachFlow::titleFor(MediaKind kind)
{
    return kind == MediaKind::image ? QStringLiteral("Enviar imagem") : QStringLiteral("Enviar arquivo");
}

QString AttachFlow::sizeText(qint64 bytes)
{
    return MessageMedia::fileSizeLabel(bytes);
}

QVariantList AttachFlow::menuEntries() const
{
    QVariantList list;
    for (const MenuEntry& entry : entries())
        list.append(QVariantMap{{QStringLiteral("label"), sanitizeForText(entry.label)},
                                {QStringLiteral("icon"), entry.icon}});
    return list;
}

QUrl AttachFlow::pendingUrl() const
{
    return m_pending ? QUrl::fromLocalFile(m_pending->path) : QUrl();
}

QString AttachFlow::pendingName() const
{
    return m_pending ? sanitizeForText(m_pending->name) : QString();
}

QString AttachFlow::pendingSize() const
{
    return m_pending ? sizeText(m_pending->size) : QString();
}

QString AttachFlow::sheetTitle() const
{
    return titleFor(m_pendingKind);
}

void AttachFlow::componentComplete()
{
    // A conversationId assigned by QML before this point could not connect, as connectController
    // waits for m_complete; the call below makes up for it.
    m_complete = true;
    m_container = QmlServices::container(this);
    connectController();
}

void AttachFlow::setConversationId(qint64 id)
{
    if (id == m_conversationId)
        return;
    m_conversationId = id;
    // Cancelling comes before the controller is swapped, so it closes the camera of the
    // conversation being left and makes an open picker's result stale.
    cancel();
    emit conversationIdChanged();
    connectController();
}

void AttachFlow::setController(std::shared_ptr<ChatController> controller)
{
    m_controllerInjected = true;
    // The former controller can outlive this switch, and without the disconnect its pastes would
    // still open a preview here.
    disconnect(m_pasteConnection);
    m_controller = std::move(controller);
    if (m_controller)
        m_pasteConnection = connect(m_controller.get(), &ChatController::pastedMediaReceived, this,
                                    [this](const PastedMedia& pasted) {
                                        offer(pasted.media, pasted.kind, sendAsForPaste(pasted.kind));
                                    });
}

void AttachFlow::connectController()
{
    if (m_controllerInjected || !m_complete || !m_container || m_conversationId <= 0)
        return;
    try {
        setController(m_container->read(chatControllerProvider(m_conversationId)));
        // setController marks the controller as injected, which blocks connectController from then
        // on. Clearing the mark lets the next conversation replace this one, while a controller
        // set from outside stays.
        m_controllerInjected = false;
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[anexos] controlador da conversa %1 indisponível").arg(m_conversationId), error);
    }
}

void AttachFlow::offer(const PickedMedia& media, MediaKind kind, SendAs sendAs)
{
    m_pending = media;
    m_pendingKind = kind;
    m_pendingSendAs = sendAs;
    m_initialCaption = m_controller ? m_controller->state().draft : QString();
    emit pendingChanged();
    emit previewRequested();
}

void AttachFlow::attach(int index)
{
    if (index < 0 || index >= entries().size() || !m_controller)
        return;
    detached(runAttach(index), QStringLiteral("[anexos] escolher arquivo"));
}

QCoro::Task<> AttachFlow::runAttach(int index)
{
    QPointer<AttachFlow> self(this);
    const std::shared_ptr<ChatController> controller = m_controller;
    // A pick may start as 1 and a cancel raise the count to 2, so the file picked afterwards is
    // dropped. A second attach does the same to the first.
    const int generation = ++m_generation;
    std::optional<PickedMedia> media;
    switch (index) {
    case 0: {
        auto picking = controller->pickGalleryImage();
        media = co_await picking;
        break;
    }
    case 1: {
        auto picking = controller->pickCameraPhoto();
        media = co_await picking;
        break;
    }
    case 2: {
        auto picking = controller->pickCameraVideo();
        media = co_await picking;
        break;
    }
    case 3: {
        auto picking = controller->pickGalleryVideo();
        media = co_await picking;
        break;
    }
    // attach has checked the index against the five entries, so only 4 gets here.
    default: {
        auto picking = controller->pickDocumentFile();
        media = co_await picking;
        break;
    }
    }
    // the screen went, or moved to another conversation, while the picker was open
    if (!self || !media || generation != m_generation || controller != m_controller)
        co_return;
    const MenuEntry& entry = entries().at(index);
    offer(*media, entry.shownAs, entry.sendAs);
}

void AttachFlow::confirm(const QString& caption)
{
    if (!m_pending || !m_controller)
        return;
    const PickedMedia media = *m_pending;
    const SendAs sendAs = m_pendingSendAs;
    const std::shared_ptr<ChatController> controller = m_controller;
    // The file, the send kind and the controller are copied first because slots of pendingChanged
    // may run at once and change the members. Emptying the slot before sending makes a second
    // confirm return early, so one pending file is not sent twice.
    m_pending.reset();
    emit pendingChanged();
    const std::optional<QString> text = captionToSend(caption);
    // the controller records a failed send in its lastError
    switch (sendAs) {
    case SendAs::image:
        detached(controller->sendPickedImage(media, text), QStringLiteral("[anexos] enviar imagem"));
        break;
    case SendAs::video:
        detached(controller->sendPickedVideo(media, text), QStringLiteral("[anexos] enviar vídeo"));
        break;
    case SendAs::file:
        detached(controller->sendPickedFile(media, text), QStringLiteral("[anexos] enviar arquivo"));
        break;
    }
}

void AttachFlow::cancel()
{
    // The count goes up even with nothing pending, since a picker may still be open.
    ++m_generation;
    if (m_controller)
        m_controller->closeCamera();
    if (!m_pending)
        return;
    m_pending.reset();
    emit pendingChanged();
}
