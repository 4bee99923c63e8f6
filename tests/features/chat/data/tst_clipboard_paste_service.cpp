/*
 * Drives ClipboardPasteService against a fake clipboard, clock and set of folders. The static
 * helpers that map names, extensions and MIME types are checked with tables of inputs. The reading
 * tests put data or URLs on the fake clipboard, call hasMedia and readMedia, and then inspect the
 * file written to the temporary folder: its name, bytes, size, kind and permissions. Expected
 * paths are rebuilt from the same fake clock the service uses, so they match only while that clock
 * stands still between the call and the check. The refusal tests also check that no file is left
 * behind or that a linked file keeps its bytes.
 */
#include "features/chat/data/clipboard_paste_service.h"
#include "features/chat/data/media_upload_service.h"
#include "support/harness/await_task.h"
#include "support/harness/file_mode.h"
#include "support/harness/log_capture.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clipboard.h"
#include "support/platform/fake_clock.h"
#include "support/platform/fake_known_folders.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using Contents = QList<QPair<QString, QByteArray>>; // MIME type and bytes, in offer order

// A file that cannot be opened reads as an empty array, so a missing file fails a comparison with
// non-empty bytes instead of stopping the run. It cannot be told from an empty file this way.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Test data columns carry their values through Qt's meta-type system, which must know both types
// before addColumn and QFETCH can use them. The macro specialises a global template, so it has to
// stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Contents)
Q_DECLARE_METATYPE(MediaKind)

class TestClipboardPasteService : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeClipboard> m_clipboard;
    // Names and paths carry the time of this clock. The tests read it again after a call to build
    // the expected values, so it must not move in between.
    std::shared_ptr<FakeClock> m_clock;
    // Shared with the service through the callable built in init, so both sides see the same
    // temporary folder.
    std::shared_ptr<FakeKnownFolders> m_folders;
    std::unique_ptr<ClipboardPasteService> m_service;

    QString tempFolder() const { return m_folders->temporary(); }
    // Gives the path where the service is expected to write: foto.png at the time set in init
    // becomes paste_1700000000123456_foto.png. The name is appended after arg() has run, so a
    // percent sign in it is not taken for a placeholder.
    QString pastePath(const QString& name) const
    {
        return QDir(tempFolder()).filePath(QStringLiteral("paste_%1_").arg(m_clock->nowMicros()) + name);
    }
    // Creates a file outside the temporary folder for the clipboard to refer to. The QFile is
    // closed when the function returns, so the bytes are on disk before a caller uses the path.
    QString sourceFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = QDir(m_folders->documents()).filePath(name);
        QFile file(path);
        // A source that cannot be written aborts the whole run, because the paste tests would
        // otherwise fail for a reason that has nothing to do with the service.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(bytes);
        return path;
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so clipboard
    // contents and flags such as failRead never carry over from one row to the next.
    void init()
    {
        m_clipboard = std::make_shared<FakeClipboard>();
        // The value is in microseconds. Generated names use the milliseconds, 1700000000123, while
        // the paste_ prefix uses the full figure, so mixing up the two units would show in the
        // compared names.
        m_clock = std::make_shared<FakeClock>(1700000000123456);
        m_folders = std::make_shared<FakeKnownFolders>();
        // The lambda captures its own shared pointer instead of this, which keeps the fake folders
        // alive for as long as the service holds the callable.
        auto folders = m_folders;
        m_service = std::make_unique<ClipboardPasteService>(m_clipboard, m_clock,
                                                            [folders] { return folders->temporary(); });
    }

    // --- names and MIME types ----------------------------------------------------------

    // The two services read extensions alike but know different sets of them.
    void mimeForName_data()
    {
        // Each row gives one name and two answers: "pasted" from ClipboardPasteService and
        // "picked" from MediaUploadService.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("picked");

        // The answer both services give for an extension they do not know, or for a name without
        // one.
        const QString octet = QStringLiteral("application/octet-stream");
        QTest::newRow("jpg") << "a.jpg" << "image/jpeg" << "image/jpeg";
        QTest::newRow("JPEG upper case") << "A.JPEG" << "image/jpeg" << "image/jpeg";
        QTest::newRow("png") << "a.png" << "image/png" << "image/png";
        QTest::newRow("webp") << "a.webp" << "image/webp" << "image/webp";
        QTest::newRow("gif") << "a.gif" << "image/gif" << "image/gif";
        // Here the two sets part: the paste service knows bmp, while the upload service gives the
        // general type. The same holds for tif, tiff, ppt, pptx, csv and rtf below.
        QTest::newRow("bmp") << "a.bmp" << "image/bmp" << octet;
        QTest::newRow("tif") << "scan.tif" << "image/tiff" << octet;
        QTest::newRow("tiff") << "scan.tiff" << "image/tiff" << octet;
        QTest::newRow("heic") << "a.heic" << "image/heic" << "image/heic";
        QTest::newRow("heif reads as heic") << "a.heif" << "image/heic" << "image/heic";
        QTest::newRow("mp4") << "v.mp4" << "video/mp4" << "video/mp4";
        QTest::newRow("mov") << "v.mov" << "video/quicktime" << "video/quicktime";
        QTest::newRow("m4a") << "s.m4a" << "audio/mp4" << "audio/mp4";
        QTest::newRow("aac") << "s.aac" << "audio/mp4" << "audio/mp4";
        QTest::newRow("mp3") << "s.mp3" << "audio/mpeg" << "audio/mpeg";
        QTest::newRow("ogg") << "s.ogg" << "audio/ogg" << "audio/ogg";
        QTest::newRow("opus") << "s.opus" << "audio/ogg" << "audio/ogg";
        QTest::newRow("wav") << "s.wav" << "audio/wav" << "audio/wav";
        QTest::newRow("pdf upper case") << "relatorio.PDF" << "application/pdf" << "application/pdf";
        QTest::newRow("doc") << "d.doc" << "application/msword" << "application/msword";
        QTest::newRow("docx") << "d.docx" << "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
                              << "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
        QTest::newRow("xls") << "d.xls" << "application/vnd.ms-excel" << "application/vnd.ms-excel";
        QTest::newRow("xlsx") << "d.xlsx" << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
                              << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
        QTest::newRow("ppt") << "d.ppt" << "application/vnd.ms-powerpoint" << octet;
        QTest::newRow("pptx") << "d.pptx" << "application/vnd.openxmlformats-officedocument.presentationml.presentation"
                              << octet;
        QTest::newRow("csv") << "d.csv" << "text/csv" << octet;
        QTest::newRow("rtf") << "d.rtf" << "application/rtf" << octet;
        QTest::newRow("zip") << "d.zip" << "application/zip" << "application/zip";
        QTest::newRow("txt") << "d.txt" << "text/plain" << "text/plain";
        // Only the part after the last dot is looked up. For backup.tar.gz that is gz, which
        // neither service knows, while photo.old.png ends in png and is recognised.
        QTest::newRow("last dot counts") << "backup.tar.gz" << octet << octet;
        QTest::newRow("last dot counts, known") << "photo.old.png" << "image/png" << "image/png";
        QTest::newRow("no dot") << "README" << octet << octet;
        // A dot at the very start marks a hidden file and not an extension, so .png has no type.
        // In .hidden.png the second dot is the one that counts.
        QTest::newRow("only a leading dot") << ".png" << octet << octet;
        QTest::newRow("leading dot and an extension") << ".hidden.png" << "image/png" << "image/png";
        QTest::newRow("trailing dot") << "file." << octet << octet;
        QTest::newRow("dot in a folder name only") << "dir.png/file" << octet << octet;
    }
    void mimeForName()
    {
        QFETCH(QString, name);
        // QTEST compares with the named column of the current row, so the expected values need no
        // QFETCH of their own.
        QTEST(ClipboardPasteService::mimeForName(name), "pasted");
        QTEST(MediaUploadService::mimeForName(name), "picked");
    }

    void extForMime_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("extension");
        QTest::newRow("jpeg") << "image/jpeg" << "jpg";
        // Both spellings of the JPEG type lead to the same extension.
        QTest::newRow("jpg") << "image/jpg" << "jpg";
        QTest::newRow("gif") << "image/gif" << "gif";
        QTest::newRow("webp") << "image/webp" << "webp";
        QTest::newRow("bmp") << "image/bmp" << "bmp";
        QTest::newRow("heic") << "image/heic" << "heic";
        // Both HEIF types share one extension, so going from type to extension and back turns
        // image/heif into image/heic.
        QTest::newRow("heif") << "image/heif" << "heic";
        QTest::newRow("png") << "image/png" << "png";
        // A type without an entry gets png. That includes image/tiff, although mimeForName does
        // know the tiff extension.
        QTest::newRow("tiff falls back") << "image/tiff" << "png";
        QTest::newRow("pdf falls back") << "application/pdf" << "png";
    }
    void extForMime()
    {
        QFETCH(QString, mime);
        QTEST(ClipboardPasteService::extForMime(mime), "extension");
    }

    // A name offered by another program never leads out of the folder it is joined to.
    void resolveName_data()
    {
        // The optional keeps "no name offered" apart from "an empty name offered". Both must end
        // in the generated name.
        QTest::addColumn<std::optional<QString>>("offered");
        QTest::addColumn<QString>("name");

        // The expected name is built from the three other arguments passed in resolveName below:
        // base name, underscore, milliseconds, dot, extension.
        const QString generated = QStringLiteral("imagem_colada_1700000000123.png");
        QTest::newRow("no name") << std::optional<QString>() << generated;
        QTest::newRow("plain name") << std::optional<QString>("foto.png") << "foto.png";
        // Blanks are cut at both ends, but the one inside the name stays.
        QTest::newRow("trimmed") << std::optional<QString>("  foto final.png \t") << "foto final.png";
        QTest::newRow("blank") << std::optional<QString>("   ") << generated;
        QTest::newRow("empty") << std::optional<QString>("") << generated;
        // Only the last path component is kept, and its leading dot survives: ../../.bashrc
        // becomes .bashrc inside the target folder.
        QTest::newRow("parent folders") << std::optional<QString>("../../.bashrc") << ".bashrc";
        QTest::newRow("absolute path") << std::optional<QString>("/etc/passwd") << "passwd";
        // A backslash separates folders too, even on systems where it is an ordinary character in
        // a file name.
        QTest::newRow("backslashes") << std::optional<QString>("..\\..\\evil.doc") << "evil.doc";
        // A single or double dot names a folder and not a file, so neither can be kept and the
        // generated name is used.
        QTest::newRow("dot dot") << std::optional<QString>("..") << generated;
        QTest::newRow("dot") << std::optional<QString>(".") << generated;
        QTest::newRow("ends in a separator") << std::optional<QString>("folder/") << generated;
        // Cutting off the folder leaves two dots, so the check for dot names has to hold for the
        // result of the cut and not just for the name as offered.
        QTest::newRow("dot dot after a folder") << std::optional<QString>("a/..") << generated;
        // The line feed, 0x01 and 0x7f are dropped and the rest is joined, which turns the input
        // into ab.png.
        QTest::newRow("control characters") << std::optional<QString>(QStringLiteral("a\nb\x01\x7f.png")) << "ab.png";
    }
    void resolveName()
    {
        QFETCH(std::optional<QString>, offered);
        QTEST(ClipboardPasteService::resolveName(offered, QStringLiteral("imagem_colada"), QStringLiteral("png"),
                                                 1700000000123),
              "name");
    }

    // --- the clipboard -----------------------------------------------------------------

    void readMedia_data()
    {
        // Contents keeps the order in which types are put on the clipboard, so a row can show that
        // the service picks by its own preference and not by that order.
        QTest::addColumn<Contents>("contents");
        QTest::addColumn<QString>("name"); // "<ms>" stands for the generated part
        QTest::addColumn<QString>("mime");
        QTest::addColumn<MediaKind>("kind");
        QTest::addColumn<QByteArray>("bytes");

        // JPEG is offered first and PNG is still chosen.
        QTest::newRow("png wins over jpeg")
            << Contents{{"image/jpeg", "JPEG"}, {"image/png", "PNG"}} << "imagem_colada_<ms>.png" << "image/png"
            << MediaKind::image << QByteArray("PNG");
        QTest::newRow("jpeg") << Contents{{"image/jpeg", "JPEG"}} << "imagem_colada_<ms>.jpg" << "image/jpeg"
                              << MediaKind::image << QByteArray("JPEG");
        // A type that is offered without bytes does not end the search: the empty PNG is passed
        // over and the GIF is used.
        QTest::newRow("empty png, then gif") << Contents{{"image/png", ""}, {"image/gif", "GIF8"}}
                                             << "imagem_colada_<ms>.gif" << "image/gif" << MediaKind::image
                                             << QByteArray("GIF8");
        // The generated name ends in tiff here, whereas extForMime answers png for the same type,
        // so the two cannot be swapped for each other.
        QTest::newRow("tiff") << Contents{{"image/tiff", "II*"}} << "imagem_colada_<ms>.tiff" << "image/tiff"
                              << MediaKind::image << QByteArray("II*");
        QTest::newRow("heif keeps its own type") << Contents{{"image/heif", "H"}} << "imagem_colada_<ms>.heif"
                                                 << "image/heif" << MediaKind::image << QByteArray("H");
        // An image is preferred even if a document was offered before it.
        QTest::newRow("image before a file") << Contents{{"application/pdf", "%PDF"}, {"image/webp", "RIFF"}}
                                             << "imagem_colada_<ms>.webp" << "image/webp" << MediaKind::image
                                             << QByteArray("RIFF");
        QTest::newRow("pdf") << Contents{{"application/pdf", "%PDF"}} << "arquivo_colado_<ms>.pdf" << "application/pdf"
                             << MediaKind::file << QByteArray("%PDF");
        // Among non-image types the order is again the service's own: CSV is taken although MP3
        // came first.
        QTest::newRow("csv before mp3") << Contents{{"audio/mpeg", "ID3"}, {"text/csv", "a,b"}}
                                        << "arquivo_colado_<ms>.csv" << "text/csv" << MediaKind::file
                                        << QByteArray("a,b");
        QTest::newRow("pptx") << Contents{{"application/vnd.openxmlformats-officedocument.presentationml.presentation", "PK"}}
                              << "arquivo_colado_<ms>.pptx"
                              << "application/vnd.openxmlformats-officedocument.presentationml.presentation"
                              << MediaKind::file << QByteArray("PK");
        // Video is reported with kind file, as only image types give MediaKind::image in these
        // rows.
        QTest::newRow("quicktime") << Contents{{"video/quicktime", "moov"}} << "arquivo_colado_<ms>.mov"
                                   << "video/quicktime" << MediaKind::file << QByteArray("moov");
    }
    void readMedia()
    {
        QFETCH(Contents, contents);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        for (const auto& [mime, data] : contents)
            m_clipboard->setData(mime, data);
        // Plain text is offered next to every row's contents and must not change what is chosen.
        m_clipboard->setData(QStringLiteral("text/plain"), "ignored");
        QVERIFY(m_service->hasMedia());

        const auto pasted = awaitTask(m_service->readMedia());
        QVERIFY(pasted);
        // The rows are built apart from the clock, so the millisecond part is filled in here. The
        // copy is needed because replace() changes the string it is called on.
        const QString expectedName = QString(name).replace(QStringLiteral("<ms>"), QString::number(m_clock->nowMs()));
        QCOMPARE(pasted->media.name, expectedName);
        // The name shown to the user and the name on disk differ: the first is
        // imagem_colada_1700000000123.png, the second has paste_1700000000123456_ in front of it.
        QCOMPARE(pasted->media.path, pastePath(expectedName));
        QTEST(pasted->media.mime, "mime");
        QTEST(pasted->kind, "kind");
        QCOMPARE(pasted->media.size, bytes.size());
        QCOMPARE(readAll(pasted->media.path), bytes);
        // Pasted content may be private, so the file is readable and writable by its owner alone,
        // and the folder can be entered only by that owner.
        QCOMPARE(fileMode(pasted->media.path), 0600);
        QCOMPARE(fileMode(tempFolder()), 0700);
    }

    void aReferencedFileIsCopied_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<MediaKind>("kind");
        QTest::newRow("pdf with an upper-case extension") << "relatorio.PDF" << "application/pdf" << MediaKind::file;
        // The kind follows the paste service's own table, where tif is image/tiff.
        // MediaUploadService would give the general type for the same name.
        QTest::newRow("tif is an image here") << "scan.tif" << "image/tiff" << MediaKind::image;
        QTest::newRow("unknown kind") << "notes.md" << "application/octet-stream" << MediaKind::file;
    }
    void aReferencedFileIsCopied()
    {
        QFETCH(QString, fileName);
        const QString source = sourceFile(fileName, "content");
        // The web link comes first on purpose: the service has to pass over it and take the first
        // URL that names a local file.
        m_clipboard->setUrls({QUrl(QStringLiteral("https://example.com/x.pdf")), QUrl::fromLocalFile(source)});
        QVERIFY(m_service->hasMedia());

        const auto pasted = awaitTask(m_service->readMedia());
        QVERIFY(pasted);
        // A copied file keeps its original name, including the upper-case extension, and gets no
        // generated one. Only the path carries the paste_ prefix.
        QCOMPARE(pasted->media.name, fileName);
        QCOMPARE(pasted->media.path, pastePath(fileName));
        QTEST(pasted->media.mime, "mime");
        QTEST(pasted->kind, "kind");
        // "content" is seven bytes long.
        QCOMPARE(pasted->media.size, 7);
        QCOMPARE(readAll(pasted->media.path), QByteArray("content"));
        QCOMPARE(fileMode(pasted->media.path), 0600);
        QVERIFY(QFile::exists(source)); // the user's file stays where it was
    }

    void nothingToPaste_data()
    {
        QTest::addColumn<Contents>("contents");
        QTest::addColumn<QList<QUrl>>("urls");
        // The expected answer of hasMedia, which may be true even though readMedia then finds
        // nothing.
        QTest::addColumn<bool>("hasMedia");

        QTest::newRow("empty clipboard") << Contents{} << QList<QUrl>{} << false;
        QTest::newRow("text only") << Contents{{"text/plain", "hello"}, {"text/html", "<b>hi</b>"}} << QList<QUrl>{}
                                   << false;
        QTest::newRow("web link only") << Contents{} << QList<QUrl>{QUrl("https://example.com/a.png")} << false;
        // A file URL with a host name does not count as a local file, so hasMedia is already
        // false.
        QTest::newRow("file on another host") << Contents{} << QList<QUrl>{QUrl("file://server/share/a.pdf")} << false;
        // hasMedia goes by the URL alone and does not look for the file; readMedia is the one to
        // find that it is missing.
        QTest::newRow("missing file") << Contents{} << QList<QUrl>{QUrl::fromLocalFile("/nonexistent/kova/a.pdf")}
                                      << true;
        // An offered image type is enough for hasMedia, while the lack of bytes shows only on
        // reading. Callers must therefore still handle an empty answer from readMedia.
        QTest::newRow("empty image only") << Contents{{"image/png", ""}} << QList<QUrl>{} << true;
    }
    void nothingToPaste()
    {
        QFETCH(Contents, contents);
        QFETCH(QList<QUrl>, urls);
        for (const auto& [mime, data] : contents)
            m_clipboard->setData(mime, data);
        // Rows without URLs leave the URL list unset instead of setting an empty one.
        if (!urls.isEmpty())
            m_clipboard->setUrls(urls);
        QTEST(m_service->hasMedia(), "hasMedia");
        QVERIFY(!awaitTask(m_service->readMedia()));
        // A paste that yields nothing must leave no file behind. The check also holds if the
        // temporary folder was never created, since listing a missing folder gives an empty list.
        QCOMPARE(QDir(tempFolder()).entryList(QDir::Files), QStringList());
    }

    // The source exists but has no bytes. It is treated like a missing file, unlike in
    // pickDocument of the upload service, which does answer an empty file.
    void anEmptyReferencedFileGivesNothing()
    {
        m_clipboard->setUrls({QUrl::fromLocalFile(sourceFile(QStringLiteral("empty.pdf"), QByteArray()))});
        QVERIFY(!awaitTask(m_service->readMedia()));
    }

    // A folder is a valid local URL, so the failure comes only when the copy is tried. It is
    // logged, the caller gets an empty answer and no partial file remains.
    void aFolderReferenceGivesNothing()
    {
        LogCapture log;
        m_clipboard->setUrls({QUrl::fromLocalFile(m_folders->documents())});
        QVERIFY(!awaitTask(m_service->readMedia()));
        QVERIFY(log.has(QStringLiteral("[clipboard] copia do fileUri falhou")));
        QCOMPARE(QDir(tempFolder()).entryList(QDir::Files), QStringList());
    }

    // With failRead set, both calls must swallow the error and answer "nothing". Each writes its
    // own log line, so the log tells which of them failed.
    void anUnreadableClipboardIsLogged()
    {
        LogCapture log;
        m_clipboard->setData(QStringLiteral("image/png"), "PNG");
        m_clipboard->failRead = true;
        QVERIFY(!m_service->hasMedia());
        QVERIFY(!awaitTask(m_service->readMedia()));
        QVERIFY(log.has(QStringLiteral("[clipboard] hasMedia falhou")));
        QVERIFY(log.has(QStringLiteral("[clipboard] read falhou")));
    }

    // A file planted at the name the paste is about to use is neither followed nor
    // overwritten: the paste fails instead.
    void aPlantedLinkIsNotFollowed()
    {
        LogCapture log;
        const QString victim = sourceFile(QStringLiteral("victim.txt"), "keep me");
        m_clipboard->setData(QStringLiteral("image/png"), "PNG");
        // The folder has to exist before a link can be placed in it, since the service has not run
        // yet.
        QDir().mkpath(tempFolder());
        // The fake clock stands still, so the test can work out the exact path the service will
        // choose next.
        const QString planned = pastePath(QStringLiteral("imagem_colada_%1.png").arg(m_clock->nowMs()));
        QVERIFY(QFile::link(victim, planned));

        QVERIFY(!awaitTask(m_service->readMedia()));
        // Unchanged bytes show that nothing was written through the link.
        QCOMPARE(readAll(victim), QByteArray("keep me"));
        QVERIFY(log.has(QStringLiteral("[clipboard] materializeFile falhou")));
    }

    void aTemporaryFolderThatIsALinkIsRefused()
    {
        const QString elsewhere = QDir(m_folders->root()).filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        // The folder must go first, because QFile::link does not replace an existing entry.
        QVERIFY(QDir(tempFolder()).removeRecursively());
        QVERIFY(QFile::link(elsewhere, tempFolder()));
        m_clipboard->setData(QStringLiteral("image/png"), "PNG");
        QVERIFY(!awaitTask(m_service->readMedia()));
        // Both ways of writing a paste file must refuse the linked folder, the clipboard read and
        // the bytes handed over directly.
        QVERIFY(!awaitTask(m_service->mediaFromBytes("PNG", QStringLiteral("image/png"))));
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files), QStringList());
    }

    // --- bytes from a text field ---------------------------------------------------------

    void mediaFromBytes_data()
    {
        QTest::addColumn<QString>("reported");
        // The extension expected in the generated name. It is listed apart from the MIME type
        // because the two need not agree.
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<MediaKind>("kind");

        // The reported type is trimmed and lower-cased but otherwise kept: image/jpg is not turned
        // into image/jpeg.
        QTest::newRow("type in mixed case with blanks") << " Image/JPG " << "jpg" << "image/jpg" << MediaKind::image;
        QTest::newRow("gif") << "image/gif" << "gif" << "image/gif" << MediaKind::image;
        QTest::newRow("heif") << "image/heif" << "heic" << "image/heif" << MediaKind::image;
        // A blank type is taken as PNG, both for the extension and for the reported type.
        QTest::newRow("no type") << "  " << "png" << "image/png" << MediaKind::image;
        // The type and kind follow what was reported, yet the name still gets the imagem_colada
        // base and the fallback extension png.
        QTest::newRow("not an image") << "application/pdf" << "png" << "application/pdf" << MediaKind::file;
    }
    void mediaFromBytes()
    {
        QFETCH(QString, reported);
        QFETCH(QString, extension);
        const auto pasted = awaitTask(m_service->mediaFromBytes("bytes", reported));
        QVERIFY(pasted);
        const QString name = QStringLiteral("imagem_colada_%1.").arg(m_clock->nowMs()) + extension;
        QCOMPARE(pasted->media.name, name);
        QCOMPARE(pasted->media.path, pastePath(name));
        QTEST(pasted->media.mime, "mime");
        QTEST(pasted->kind, "kind");
        // "bytes" is five bytes long.
        QCOMPARE(pasted->media.size, 5);
        QCOMPARE(readAll(pasted->media.path), QByteArray("bytes"));
        QCOMPARE(fileMode(pasted->media.path), 0600);
    }

    // Empty input gives no media even with a valid image type.
    void noBytesGiveNothing() { QVERIFY(!awaitTask(m_service->mediaFromBytes(QByteArray(), QStringLiteral("image/png")))); }

    // Pins the exact text of each kind, so renaming an enumerator cannot change it unnoticed.
    void textForms()
    {
        QCOMPARE(textForm(MediaKind::image), QStringLiteral("MediaKind.image"));
        QCOMPARE(textForm(MediaKind::file), QStringLiteral("MediaKind.file"));
    }
};

// A class with Q_OBJECT in a .cpp file needs the .moc include that follows, or its meta-object
// code would be missing at link time.
KOVA_TEST_GUILESS_MAIN(TestClipboardPasteService)
#include "tst_clipboard_paste_service.moc"
