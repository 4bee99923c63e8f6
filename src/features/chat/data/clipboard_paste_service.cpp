/*
 * Turns clipboard contents, or bytes handed in directly, into new files in a temporary folder,
 * described by path, name, type and size. readMedia tries three sources in order: image data, data
 * of a known file type, then a file URL; it stops at the first that yields a file. Writing and
 * copying run on a worker thread while the coroutine waits. During a wait this service may be
 * destroyed or the clipboard replaced, so the steps that follow check the one and fetch the other
 * again. A failed write or copy is logged and gives an empty result.
 */
#include "features/chat/data/clipboard_paste_service.h"

#include "core/async/run_on_worker.h"
#include "core/logger/app_logger.h"
#include "features/chat/data/file_extension.h"
#include "platform/storage/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

#include <stdexcept>

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

} // namespace

// The folder comes as a function, called for each new file, so the service does not fix the path
// when it is built.
ClipboardPasteService::ClipboardPasteService(std::shared_ptr<Clipboard> clipboard, std::shared_ptr<Clock> clock,
                                             std::function<QString()> tempDirLookup, QObject* parent)
    : QObject(parent)
    , m_clipboard(std::move(clipboard))
    , m_clock(std::move(clock))
    , m_tempDirLookup(std::move(tempDirLookup))
{
}

// The order is the order of preference: when one picture is offered as both PNG and JPEG,
// readImage tries the PNG first.
const QList<ClipboardPasteService::Format>& ClipboardPasteService::imageFormats()
{
    static const QList<Format> formats = {
        {QStringLiteral("image/png"), QStringLiteral("png")},
        {QStringLiteral("image/jpeg"), QStringLiteral("jpg")},
        {QStringLiteral("image/gif"), QStringLiteral("gif")},
        {QStringLiteral("image/webp"), QStringLiteral("webp")},
        {QStringLiteral("image/tiff"), QStringLiteral("tiff")},
        {QStringLiteral("image/bmp"), QStringLiteral("bmp")},
        {QStringLiteral("image/heic"), QStringLiteral("heic")},
        {QStringLiteral("image/heif"), QStringLiteral("heif")},
    };
    return formats;
}

// Each extension here must also be a key in mimeForName, because readKnownFile gets the type back
// from the generated name; a missing one would turn into application/octet-stream. Plain text is
// not listed, so copied text alone does not count as media.
const QList<ClipboardPasteService::Format>& ClipboardPasteService::fileFormats()
{
    static const QList<Format> formats = {
        {QStringLiteral("application/pdf"), QStringLiteral("pdf")},
        {QStringLiteral("application/msword"), QStringLiteral("doc")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"), QStringLiteral("docx")},
        {QStringLiteral("application/vnd.ms-excel"), QStringLiteral("xls")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), QStringLiteral("xlsx")},
        {QStringLiteral("application/vnd.ms-powerpoint"), QStringLiteral("ppt")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"), QStringLiteral("pptx")},
        {QStringLiteral("text/csv"), QStringLiteral("csv")},
        {QStringLiteral("application/rtf"), QStringLiteral("rtf")},
        {QStringLiteral("application/zip"), QStringLiteral("zip")},
        {QStringLiteral("audio/mpeg"), QStringLiteral("mp3")},
        {QStringLiteral("video/mp4"), QStringLiteral("mp4")},
        {QStringLiteral("video/quicktime"), QStringLiteral("mov")},
    };
    return formats;
}

// The keys are lower-case and carry no dot, so fileExtension has to deliver that form for a match.
// The name alone decides: a copied "foto.heif" is image/heic, whereas raw image/heif data keeps
// its own type because readImage passes it along.
QString ClipboardPasteService::mimeForName(const QString& name)
{
    static const QHash<QString, QString> byExtension = {
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral("tif"), QStringLiteral("image/tiff")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("heif"), QStringLiteral("image/heic")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")},
        {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
        {QStringLiteral("aac"), QStringLiteral("audio/mp4")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("ogg"), QStringLiteral("audio/ogg")},
        {QStringLiteral("opus"), QStringLiteral("audio/ogg")},
        {QStringLiteral("wav"), QStringLiteral("audio/wav")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("ppt"), QStringLiteral("application/vnd.ms-powerpoint")},
        {QStringLiteral("pptx"), QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
        {QStringLiteral("rtf"), QStringLiteral("application/rtf")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
    };
    return byExtension.value(fileExtension(name), QStringLiteral("application/octet-stream"));
}

// Compares exactly, so the type must arrive trimmed and in lower case, as mediaFromBytes passes
// it. The final png also serves the image/png that mediaFromBytes assumes when no type is given.
QString ClipboardPasteService::extForMime(const QString& mime)
{
    if (mime == QLatin1String("image/jpeg") || mime == QLatin1String("image/jpg"))
        return QStringLiteral("jpg");
    if (mime == QLatin1String("image/gif"))
        return QStringLiteral("gif");
    if (mime == QLatin1String("image/webp"))
        return QStringLiteral("webp");
    if (mime == QLatin1String("image/bmp"))
        return QStringLiteral("bmp");
    if (mime == QLatin1String("image/heic") || mime == QLatin1String("image/heif"))
        return QStringLiteral("heic");
    return QStringLiteral("png");
}

// An empty result means that no usable name is left: resolveName then generates one, and
// readFromFileUri gives up. "C:\docs\a.pdf" gives "a.pdf", and a name ending in a separator gives
// the empty text.
QString ClipboardPasteService::safeFileName(const QString& name)
{
    // Another program chose this name: keep only its last element, whatever separator it
    // used, so that it can never name a place outside the folder it is joined to.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    // With no separator both searches give -1, so the copy starts at 0 and takes the whole name.
    // Control characters are dropped singly and the rest of the name is kept.
    QString out;
    for (const QChar c : QStringView(name).mid(cut + 1)) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            out.append(c);
    }
    out = out.trimmed();
    // Tested after trimming, so that dots surrounded by spaces are caught as well.
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        return {};
    return out;
}

// A generated name joins base, time and extension: "imagem_colada", 1700000000000 and "png" give
// "imagem_colada_1700000000000.png".
QString ClipboardPasteService::resolveName(const std::optional<QString>& clipboardName, const QString& baseName,
                                           const QString& extension, qint64 nowMs)
{
    if (clipboardName) {
        const QString safe = safeFileName(*clipboardName);
        if (!safe.isEmpty())
            return safe;
    }
    return baseName + QLatin1Char('_') + QString::number(nowMs) + QLatin1Char('.') + extension;
}

// Gives the first matching URL only; when several files were copied, the others are ignored.
std::optional<QUrl> ClipboardPasteService::fileReference(const QMimeData& data)
{
    if (!data.hasFormat(kUriList))
        return std::nullopt;
    for (const QUrl& url : data.urls()) {
        // Only files of this machine: a file URL naming another host is not a local path.
        if (url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1String("localhost")))
            return url;
    }
    return std::nullopt;
}

// A missing file counts as 0 bytes, so one size test in the caller covers both missing and empty.
qint64 ClipboardPasteService::safeLength(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// An exception from the clipboard becomes null, the same answer as no data, so the readers need a
// single test.
const QMimeData* ClipboardPasteService::currentData() const
{
    try {
        return m_clipboard->mimeData();
    } catch (...) {
        return nullptr;
    }
}

// The time in microseconds tells apart pastes of the same name: "foto.png" at 1700000000000000
// becomes "paste_1700000000000000_foto.png". The prefix exists on disk only; the name reported in
// the result goes without it. `name` must be a bare file name, as it is joined to the folder
// unchanged.
QString ClipboardPasteService::tempPathFor(const QString& name) const
{
    const QString folder = m_tempDirLookup();
    PrivateFiles::ensureFolder(folder);
    return QDir(folder).filePath(QStringLiteral("paste_") + QString::number(m_clock->nowMicros()) + QLatin1Char('_')
                                 + name);
}

// Looks at the offered formats and URLs without writing a file. True is therefore no promise:
// readMedia still returns nothing when the matching data is empty or the copied file no longer
// exists.
bool ClipboardPasteService::hasMedia() const
{
    try {
        const QMimeData* data = m_clipboard->mimeData();
        if (!data)
            return false;
        for (const Format& format : imageFormats()) {
            if (data->hasFormat(format.mime))
                return true;
        }
        for (const Format& format : fileFormats()) {
            if (data->hasFormat(format.mime))
                return true;
        }
        return fileReference(*data).has_value();
    } catch (...) {
        AppLogger::instance().d(QStringLiteral("[clipboard] hasMedia falhou"), std::current_exception());
        return false;
    }
}

QCoro::Task<std::optional<PastedMedia>> ClipboardPasteService::readMedia()
{
    // Lives in the coroutine's frame and turns null if the service is destroyed during a wait;
    // members may be touched afterwards only if it is still set.
    QPointer<ClipboardPasteService> self(this);
    try {
        // The result is not needed: this call finds out whether the clipboard throws, which
        // currentData would swallow without a log entry.
        m_clipboard->mimeData();
    } catch (...) {
        AppLogger::instance().d(QStringLiteral("[clipboard] read falhou"), std::current_exception());
        co_return std::nullopt;
    }
    // Image data goes first, so a clipboard offering both a picture and a file URL normally gives
    // the picture.
    if (auto image = co_await readImage())
        co_return image;
    if (!self)
        co_return std::nullopt;
    if (auto file = co_await readKnownFile())
        co_return file;
    if (!self)
        co_return std::nullopt;
    co_return co_await readFromFileUri();
}

// The clipboard's data is fetched again after every wait: it belongs to the clipboard and
// may have been replaced meanwhile.
//
// Worker jobs are named before they are awaited: GCC 12 destroys the captures of a lambda
// written inside a co_await expression twice.

QCoro::Task<std::optional<PastedMedia>> ClipboardPasteService::readImage()
{
    QPointer<ClipboardPasteService> self(this);
    for (const Format& format : imageFormats()) {
        // Checked at the top of each turn because the turn before may have waited in
        // materializeFile.
        if (!self)
            co_return std::nullopt;
        const QMimeData* data = currentData();
        if (!data)
            co_return std::nullopt;
        if (!data->hasFormat(format.mime))
            continue;
        // The bytes are passed by value into the called coroutine, so the write does not depend on
        // the clipboard keeping them.
        auto media = co_await materializeFile(data->data(format.mime), QStringLiteral("imagem_colada"), format.extension,
                                              format.mime);
        // Empty data or a failed write does not end the search; the next offered format gets its
        // turn.
        if (media)
            co_return PastedMedia{*media, MediaKind::image};
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<PastedMedia>> ClipboardPasteService::readKnownFile()
{
    QPointer<ClipboardPasteService> self(this);
    for (const Format& format : fileFormats()) {
        if (!self)
            co_return std::nullopt;
        const QMimeData* data = currentData();
        if (!data)
            co_return std::nullopt;
        if (!data->hasFormat(format.mime))
            continue;
        // No type is passed, so it is derived from the name: "arquivo_colado_1700000000000.pdf"
        // gives application/pdf.
        auto media = co_await materializeFile(data->data(format.mime), QStringLiteral("arquivo_colado"), format.extension,
                                              std::nullopt);
        // The kind depends on the type here, since the list mixes documents with audio and video.
        if (media)
            co_return PastedMedia{*media, mediaKindForMime(media->mime)};
    }
    co_return std::nullopt;
}

// The parameters are values, not references, because the coroutine still needs them after its
// first suspension.
QCoro::Task<std::optional<PickedMedia>> ClipboardPasteService::materializeFile(QByteArray bytes, QString baseName,
                                                                               QString extension,
                                                                               std::optional<QString> mime)
{
    if (bytes.isEmpty())
        co_return std::nullopt;
    try {
        // X11 and Wayland clipboards carry no file name beside the data.
        const QString name = resolveName(std::nullopt, baseName, extension, m_clock->nowMs());
        const QString path = tempPathFor(name);
        // The job owns copies of the path and bytes, and the code after the wait reads no member,
        // so the write can finish without the service.
        auto write = [path, bytes] { PrivateFiles::writeNewFile(path, bytes); };
        QFuture<void> written = runOnWorker(QThreadPool::globalInstance(), std::move(write));
        co_await written;
        co_return PickedMedia{path, name, mime.value_or(mimeForName(name)), bytes.size()};
    } catch (...) {
        AppLogger::instance().d(QStringLiteral("[clipboard] materializeFile falhou"), std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<PastedMedia>> ClipboardPasteService::readFromFileUri()
{
    const QMimeData* data = currentData();
    if (!data)
        co_return std::nullopt;
    const std::optional<QUrl> url = fileReference(*data);
    if (!url)
        co_return std::nullopt;
    const QString source = url->toLocalFile();
    if (!QFileInfo::exists(source))
        co_return std::nullopt;

    // A Linux file name may itself hold backslashes or control characters, so even a name taken
    // from a real path is reduced.
    const QString name = safeFileName(QFileInfo(source).fileName());
    QString copy;
    try {
        // Thrown so that an unusable name takes the same route as a failed copy: logged, then an
        // empty result.
        if (name.isEmpty())
            throw std::runtime_error("no usable file name");
        copy = tempPathFor(name);
        auto copyJob = [source, copy] { PrivateFiles::copyToNewFile(source, copy); };
        QFuture<void> copied = runOnWorker(QThreadPool::globalInstance(), std::move(copyJob));
        co_await copied;
    } catch (...) {
        AppLogger::instance().d(QStringLiteral("[clipboard] copia do fileUri falhou"), std::current_exception());
        co_return std::nullopt;
    }
    // Measured on the copy after the wait, so the size describes the file handed out even if the
    // source has changed since.
    const qint64 size = safeLength(copy);
    if (size <= 0)
        co_return std::nullopt;
    const QString mime = mimeForName(name);
    co_return PastedMedia{PickedMedia{copy, name, mime, size}, mediaKindForMime(mime)};
}

// Takes its bytes from the caller and does not read the clipboard.
QCoro::Task<std::optional<PastedMedia>> ClipboardPasteService::mediaFromBytes(QByteArray bytes, QString mime)
{
    if (bytes.isEmpty())
        co_return std::nullopt;
    // " IMAGE/JPEG " becomes "image/jpeg", which extForMime turns into "jpg"; without this step it
    // would not match there.
    QString type = mime.trimmed().toLower();
    if (type.isEmpty())
        type = QStringLiteral("image/png");
    const QString name = QStringLiteral("imagem_colada_") + QString::number(m_clock->nowMs()) + QLatin1Char('.')
        + extForMime(type);
    try {
        const QString path = tempPathFor(name);
        auto write = [path, bytes] { PrivateFiles::writeNewFile(path, bytes); };
        QFuture<void> written = runOnWorker(QThreadPool::globalInstance(), std::move(write));
        co_await written;
        co_return PastedMedia{PickedMedia{path, name, type, bytes.size()}, mediaKindForMime(type)};
    } catch (...) {
        AppLogger::instance().d(QStringLiteral("[clipboard] mediaFromBytes falhou"), std::current_exception());
    }
    co_return std::nullopt;
}
