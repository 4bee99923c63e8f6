/*
 * Runs the actions of a file message's body: each one fetches the attachment to a local path, then
 * opens it through the system or hands on a PDF path, HTML text or video by signal. The public
 * methods check that the id can be used and that nothing is running, set the busy name and start a
 * coroutine that is not awaited. The coroutines share ensureLocal for the fetch. Since the message
 * shown may change during a wait, each captures the message generation and tests it through
 * stillShowing before touching the object again.
 */
#include "screens/chat/bodies/file_body_actions.h"

#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "data/files/system_file_opener_provider.h"
#include "data/media/providers.h"
#include "features/chat/data/html_attachment_reader.h"
#include "features/chat/domain/attachment_kinds.h"

#include <QPointer>

#include <exception>

namespace {

std::optional<QString> fileActionText(const QVariant& value)
{
    // Undefined or null from QML gives no text, while an empty string is kept as a text; the
    // extension lookup receives that difference.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

FileBodyActions::FileBodyActions(QObject* parent) : QObject(parent) {}

FileBodyActions::~FileBodyActions() = default;

void FileBodyActions::componentComplete()
{
    ProviderContainer* container = QmlServices::container(this);
    // Services given through setServices are kept. If the opener's read throws, the downloader is
    // already stored, and runDownload then ends with the notice of where the file was saved.
    if (!container || m_downloader)
        return;
    try {
        m_downloader = container->read(mediaDownloaderProvider);
        m_opener = container->read(systemFileOpenerProvider);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[corpo] arquivos sem baixador"), LoggedError(error));
    }
}

void FileBodyActions::setServices(std::shared_ptr<MediaDownloader> downloader, std::shared_ptr<SystemFileOpener> opener)
{
    m_downloader = std::move(downloader);
    m_opener = std::move(opener);
}

void FileBodyActions::setMessageId(const QVariant& id)
{
    if (id == m_messageId)
        return;
    m_messageId = id;
    // The new number makes a running action stale, even when the same id comes back later: showing
    // A, B, A could give 1, 2, 3, so an action started on the first A stays stale.
    ++m_messageGeneration;
    emit inputChanged();
    // Clearing the busy name here lets the new message start an action at once. The old action
    // will not clear it later, because its generation differs.
    setBusy({});
}

bool FileBodyActions::stillShowing(const QPointer<FileBodyActions>& self, quint64 generation)
{
    return self && self->m_messageGeneration == generation;
}

void FileBodyActions::setFileName(const QVariant& name)
{
    if (name == m_fileName)
        return;
    m_fileName = name;
    emit inputChanged();
}

void FileBodyActions::setFileMime(const QVariant& mime)
{
    if (mime == m_fileMime)
        return;
    m_fileMime = mime;
    emit inputChanged();
}

void FileBodyActions::setFileSize(const QVariant& size)
{
    if (size == m_fileSize)
        return;
    m_fileSize = size;
    emit inputChanged();
}

std::optional<qint64> FileBodyActions::startableId() const
{
    if (!m_busy.isEmpty() || !m_messageId.isValid() || m_messageId.isNull())
        return std::nullopt;
    bool ok = false;
    // A text such as "12" converts to 12, while "abc" fails through ok; 0 and negative ids are
    // refused as well.
    const qint64 id = m_messageId.toLongLong(&ok);
    if (!ok || id <= 0)
        return std::nullopt;
    return id;
}

void FileBodyActions::setBusy(const QString& action)
{
    if (action == m_busy)
        return;
    m_busy = action;
    emit busyActionChanged();
}

void FileBodyActions::download()
{
    if (const std::optional<qint64> id = startableId()) {
        // The busy name is set first because a QCoro task runs at once up to its first suspension.
        // One that finished without waiting would clear the name before it was set, and the body
        // would then stay busy.
        setBusy(QStringLiteral("download"));
        runDownload(*id);
    }
}

void FileBodyActions::view()
{
    if (const std::optional<qint64> id = startableId()) {
        setBusy(QStringLiteral("view"));
        runView(*id);
    }
}

void FileBodyActions::viewHtml()
{
    if (const std::optional<qint64> id = startableId()) {
        setBusy(QStringLiteral("html"));
        runViewHtml(*id);
    }
}

void FileBodyActions::watch()
{
    if (const std::optional<qint64> id = startableId()) {
        setBusy(QStringLiteral("video"));
        runWatch(*id);
    }
}

QCoro::Task<std::optional<QString>> FileBodyActions::ensureLocal(qint64 id, quint64 generation)
{
    QPointer<FileBodyActions> self(this);
    // The local shared_ptr keeps the downloader alive through the fetch, even if setServices
    // replaces the member or this object is destroyed.
    const std::shared_ptr<MediaDownloader> downloader = m_downloader;
    const QString extension = AttachmentKinds::extensaoDoAnexo(fileActionText(m_fileName));
    std::optional<QString> path;
    if (downloader) {
        auto fetching = downloader->ensureLocalFileById(extension, id);
        path = co_await fetching;
    }
    // A missing downloader and a fetch without a result both end in this notice, and the caller,
    // given no path, only clears its busy state. An exception passes on to the calling action
    // instead.
    if (!path && stillShowing(self, generation))
        emit self->notice(downloadFailedText());
    const std::optional<QString> local = path;
    co_return local;
}

// Each action handles every failure itself and ends its busy state while the body still
// shows its message.

QCoro::Task<> FileBodyActions::runDownload(qint64 id)
{
    QPointer<FileBodyActions> self(this);
    // Read before the first wait, so the number belongs to the message whose id was passed in.
    const quint64 generation = m_messageGeneration;
    const std::shared_ptr<SystemFileOpener> opener = m_opener;
    const QString name = fileActionText(m_fileName).value_or(QString());
    const QString mime = fileActionText(m_fileMime).value_or(QString());
    try {
        auto fetching = ensureLocal(id, generation);
        const std::optional<QString> path = co_await fetching;
        if (path && stillShowing(self, generation)) {
            bool opened = false;
            if (opener) {
                auto opening = opener->abrirArquivoNoSistema(*path, name, mime);
                opened = co_await opening;
            }
            // The file is already stored by now, so when nothing opened it the notice tells where
            // it is.
            if (!opened && stillShowing(self, generation))
                emit self->notice(savedAtText(*path));
        }
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[corpo] baixar arquivo falhou"), LoggedError(error));
        if (stillShowing(self, generation))
            emit self->notice(openFailedText());
    }
    if (stillShowing(self, generation))
        self->setBusy({});
}

QCoro::Task<> FileBodyActions::runView(qint64 id)
{
    QPointer<FileBodyActions> self(this);
    const quint64 generation = m_messageGeneration;
    const QString name = fileActionText(m_fileName).value_or(QString());
    try {
        auto fetching = ensureLocal(id, generation);
        const std::optional<QString> path = co_await fetching;
        if (path && stillShowing(self, generation))
            emit self->pdfRequested(*path, name);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[corpo] ver PDF falhou"), LoggedError(error));
    }
    if (stillShowing(self, generation))
        self->setBusy({});
}

QCoro::Task<> FileBodyActions::runViewHtml(qint64 id)
{
    QPointer<FileBodyActions> self(this);
    const quint64 generation = m_messageGeneration;
    const QString name = fileActionText(m_fileName).value_or(QString());
    try {
        auto fetching = ensureLocal(id, generation);
        const std::optional<QString> path = co_await fetching;
        if (path && stillShowing(self, generation)) {
            auto reading = HtmlAttachmentReader::readHtmlAttachment(*path);
            const HtmlAttachmentResult result = co_await reading;
            if (stillShowing(self, generation)) {
                // The size flag is tested before the missing text, so an oversized file gets its
                // own notice and not the general failure.
                if (result.tooLarge)
                    emit self->notice(tooLargeText());
                else if (!result.html)
                    emit self->notice(openFailedText());
                else
                    emit self->htmlRequested(*result.html, name);
            }
        }
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[corpo] expandir HTML falhou"), LoggedError(error));
    }
    if (stillShowing(self, generation))
        self->setBusy({});
}

QCoro::Task<> FileBodyActions::runWatch(qint64 id)
{
    QPointer<FileBodyActions> self(this);
    const quint64 generation = m_messageGeneration;
    const QString name = fileActionText(m_fileName).value_or(QString());
    // Size and name are copied before the fetch, so the signal describes the file that was asked
    // for even if the setters run meanwhile.
    const QVariant size = m_fileSize;
    try {
        auto fetching = ensureLocal(id, generation);
        const std::optional<QString> path = co_await fetching;
        if (path && stillShowing(self, generation))
            emit self->videoRequested(*path, id, size, name);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[corpo] assistir vídeo falhou"), LoggedError(error));
        if (stillShowing(self, generation))
            emit self->notice(openFailedText());
    }
    if (stillShowing(self, generation))
        self->setBusy({});
}
