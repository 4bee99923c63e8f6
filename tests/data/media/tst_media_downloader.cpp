/*
 * Runs the media downloader against a fake server, a fake link state and an in-memory store, and
 * checks what reaches the disk. Before each test, init builds a new rig and puts the fakes into
 * its container, which has to happen before the downloader is first read from it. The tests then
 * ask for an image by name, or for a voice message or attachment by id. They judge the outcome by
 * the path returned, the files found below the media folder and the number of requests the server
 * saw. Later tests cover retries, cached copies, folder permissions and what happens to running
 * downloads when a session ends.
 */
#include "data/http/sessionless_api_client_provider.h"
#include "data/media/download_policy_repository.h"
#include "data/media/media_downloader.h"
#include "data/media/providers.h"
#include "data/session/session_sources_provider.h"
#include "data/storage/storage_keys.h"
#include "platform/connectivity/connectivity_source_provider.h"
#include "platform/storage/key_value_store_provider.h"
#include "platform/storage/known_folders_provider.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/file_mode.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_connectivity_source.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>


namespace {

// Has both the header and the end marker the attachment check looks for. The frame adds 16 bytes,
// so a filler of 100 gives 116 bytes.
QByteArray pdfBytes(int filler)
{
    return "%PDF-1.7\n" + QByteArray(filler, 'p') + "\n%%EOF\n";
}

// Every file below a folder, as paths relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList out;
    // Hidden and system files are listed too, so a partial file left under a hidden name would
    // still be noticed. A folder that does not exist gives an empty list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, and callers compare whole lists.
    out.sort();
    return out;
}

// Creates the parent folders first, so a test can plant a cached copy before the downloader has
// made any folder.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so a comparison with expected content fails for a
// missing file as well.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// RFC 1952 wrapping of a raw deflate stream (taken out of qCompress's zlib stream).
QByteArray gzip(const QByteArray& data)
{
    const QByteArray zlib = qCompress(data).mid(4); // 4-byte length prefix
    const QByteArray deflate = zlib.mid(2, zlib.size() - 6); // 2-byte header, 4-byte Adler-32
    // The gzip trailer needs a CRC-32 of the uncompressed data, which zlib's stream does not
    // carry. The register starts as all ones and is inverted at the end.
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        // Handles one bit per round. Subtracting the low bit from zero gives a mask of all ones or
        // all zeros, so the constant is mixed in only when that bit was set.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    // The length is given because the header contains zero bytes; without it the array would end
    // after the first three.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    out += deflate;
    const quint32 size = quint32(data.size());
    // The trailer is the checksum and then the uncompressed size, each with its lowest byte first:
    // a size of 1000 (0x3E8) becomes E8 03 00 00.
    for (quint32 v : {crc, size})
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    return out;
}

// Folders whose application-support folder cannot be found.
class NoFolders final : public KnownFolders {
public:
    QString applicationSupport() const override { return {}; }
    QString documents() const override { return {}; }
    QString temporary() const override { return {}; }
    std::optional<QString> legacyDataFolder() const override { return std::nullopt; }
};

using enum DownloadMode;

} // namespace

// The offline media downloader, as start-up wires it, against the fake chat server.
class TestMediaDownloader : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;
    // Borrowed from m_rig, which owns the server, so it is valid from init until cleanup.
    FakeChatServer* m_server = nullptr;
    // Kept here as well as in the container so that a test can change the link while the
    // downloader is listening.
    std::shared_ptr<FakeConnectivitySource> m_connectivity;
    std::shared_ptr<InMemoryKeyValueStore> m_store;

    // Asks the container on each call, so after an invalidation it may return a different object.
    // Tests that follow one downloader across such a step keep their own reference or pointer.
    MediaDownloader& downloader() { return *m_rig->container->read(mediaDownloaderProvider); }
    FakeMessagesState& state() { return m_server->state().messages; }
    // Built from the rig's folder and a fixed name rather than asked of the downloader, so a
    // changed location on disk fails the tests.
    QString mediaRoot() const { return QDir(m_rig->folders->applicationSupport()).filePath("kova_offline_media"); }
    QString media(const QString& relative) const { return QDir(mediaRoot()).filePath(relative); }

    // Hands the policy straight to the downloader, past the store. Audio keeps its default, and
    // file stays at wifiOnly unless given.
    void setPolicy(DownloadMode image, DownloadMode file = wifiOnly)
    {
        DownloadPolicy p;
        p.image = image;
        p.file = file;
        downloader().setPolicy(p);
    }

private slots:
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        m_server = m_rig->server.get();
        m_connectivity = std::make_shared<FakeConnectivitySource>();
        // On wifi the default policy lets every kind through, so tests that set neither policy nor
        // link can still download.
        m_connectivity->immediateAnswer = QStringList{"wifi"};
        m_store = std::make_shared<InMemoryKeyValueStore>();
        m_rig->container->overrideWithValue<ConnectivitySource>(connectivitySourceProvider, m_connectivity);
        m_rig->container->overrideWithValue<KeyValueStore>(keyValueStoreProvider, m_store);
        // The server's stock: images are found by path, the other media by id. Id 8 is served both
        // as a voice message and as an attachment.
        state().uploadedFiles.insert("chat_images/a.jpg", {QByteArray(3000, 'j'), "image/jpeg"});
        state().filesById.insert(5, {pdfBytes(20000), "application/pdf"});
        state().filesById.insert(8, {QByteArray(5000, 'a'), "audio/webm"});
    }
    void cleanup()
    {
        m_connectivity.reset();
        m_rig.reset();
    }

    // ------------------------------------------------------------------ the policy

    void imagesFollowThePolicyAndTheLink_data()
    {
        QTest::addColumn<DownloadMode>("image");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("wifi") << wifiOnly << "chat_images" << QStringList{"wifi"} << true;
        // A vpn says nothing about the link beneath it: with ethernet beside it the download runs,
        // while the row with vpn alone is held back.
        QTest::newRow("ethernet and vpn") << wifiOnly << "chat_images" << QStringList{"vpn", "ethernet"} << true;
        QTest::newRow("mobile only") << wifiOnly << "chat_images" << QStringList{"mobile"} << false;
        QTest::newRow("vpn only") << wifiOnly << "chat_images" << QStringList{"vpn"} << false;
        QTest::newRow("offline") << wifiOnly << "chat_images" << QStringList{"none"} << false;
        QTest::newRow("always on mobile") << always << "chat_images" << QStringList{"mobile"} << true;
        QTest::newRow("never on wifi") << never << "chat_images" << QStringList{"wifi"} << false;
        QTest::newRow("voice whatever the policy") << never << "voice" << QStringList{"none"} << true;
        // Image is set to always here but file is still wifiOnly, so a refusal on mobile shows
        // that the two modes are not mixed up.
        QTest::newRow("files follow the file mode") << always << "files" << QStringList{"mobile"} << false;
    }
    void imagesFollowThePolicyAndTheLink()
    {
        QFETCH(DownloadMode, image);
        QFETCH(QString, kind);
        QFETCH(QStringList, links);
        QFETCH(bool, fetched);
        // The server has the file in each row, so a missing path comes from the policy and not
        // from a 404.
        state().uploadedFiles.insert(kind + "/a.jpg", {QByteArray(3000, 'j'), "image/jpeg"});
        m_connectivity->immediateAnswer = links;
        setPolicy(image);
        // The spaces around the name must be gone from both the request and the local path, as the
        // checks below use the bare name.
        const std::optional<QString> path = awaitTask(downloader().ensureLocal(" a.jpg ", kind));
        QCOMPARE(path.has_value(), fetched);
        QCOMPARE(m_server->requestsTo("/uploads/" + kind + "/a.jpg").size(), fetched ? 1 : 0);
        if (fetched) {
            QCOMPARE(*path, media(kind + "/a.jpg"));
            QCOMPARE(readFile(*path), QByteArray(3000, 'j'));
        }
    }

    // The link check ends in an error instead of an answer. Under the default wifiOnly the image
    // is then not fetched, and the caller gets an empty result, not an exception.
    void unknownLinkKindDefersAutomaticDownloads()
    {
        m_connectivity->immediateAnswer.reset();
        auto task = downloader().ensureLocal("a.jpg", "chat_images");
        m_connectivity->failChecks("no backend");
        QCOMPARE(awaitTask(std::move(task)), std::nullopt);
        QVERIFY(m_server->requests().isEmpty());
    }

    // With never, even a copy on disk is withheld. The file itself stays, and once the policy is
    // always it is answered from disk, so the request count is still zero at the end.
    void neverMakesNoRequestEvenWhenCached()
    {
        writeFile(media("chat_images/a.jpg"), "cached");
        setPolicy(never);
        QCOMPARE(awaitTask(downloader().ensureLocal("a.jpg", "chat_images")), std::nullopt);
        setPolicy(always);
        QCOMPARE(awaitTask(downloader().ensureLocal("a.jpg", "chat_images")), media("chat_images/a.jpg"));
        QVERIFY(m_server->requests().isEmpty());
    }

    void followsTheStoredPolicy()
    {
        m_store->values.insert(StorageKeys::downloadPolicy, "{\"image\":\"never\"}");
        MediaDownloader& d = downloader();
        // The stored policy is loaded asynchronously, so the downloader may have none yet right
        // after it is created.
        QTRY_VERIFY(d.policy().has_value());
        QVERIFY(d.policy()->image == never);

        // The settings page saves, then invalidates the policy: the downloader follows.
        DownloadPolicy next;
        next.image = always;
        // The save has to finish before the invalidation, or the reload could still find the old
        // text.
        awaitTask(m_rig->container->read(downloadPolicyRepositoryProvider)->save(next));
        m_rig->container->invalidate(downloadPolicyProvider);
        QTRY_VERIFY(d.policy()->image == always);
        // A new policy must reach the existing downloader; replacing the object would lose its
        // running downloads and its list of failures.
        QCOMPARE(&downloader(), &d);
    }

    // ------------------------------------------------------------------ one operation per item

    void concurrentRequestsShareOneDownload()
    {
        QSignalSpy ready(&downloader(), &MediaDownloader::audioReady);
        // A QCoro task starts running as soon as it is called, so both requests are under way
        // before either is awaited. The second has to join the first instead of opening its own.
        auto first = downloader().ensureLocalAudio("webm", 8);
        auto second = downloader().ensureLocalAudio("webm", 8);
        const auto a = awaitTask(std::move(first));
        const auto b = awaitTask(std::move(second));
        QCOMPARE(a, media("voice/aud_8.webm"));
        QCOMPARE(b, a);
        QCOMPARE(m_server->requestsTo("/api/serve_audio.php").size(), 1);
        // One download gives one signal, however many callers waited for it.
        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready.first().first().toLongLong(), 8);
        QVERIFY(!downloader().isAudioDownloading(8));

        setPolicy(always);
        auto image1 = downloader().ensureLocal("a.jpg", "chat_images");
        auto image2 = downloader().ensureLocal("a.jpg", "chat_images");
        QCOMPARE(awaitTask(std::move(image1)), awaitTask(std::move(image2)));
        QCOMPARE(m_server->requestsTo("/uploads/chat_images/a.jpg").size(), 1);
    }

    // The signal announces a finished download, so a voice message already on disk is answered
    // without one. The synchronous lookup finds nothing until an asynchronous call has resolved
    // the folders, even though the file is there from the start.
    void voiceOnDiskIsAnsweredWithoutAnEvent()
    {
        writeFile(media("voice/aud_8.ogg"), "ogg");
        QSignalSpy ready(&downloader(), &MediaDownloader::audioReady);
        QCOMPARE(downloader().localAudioPathIfExists(8, "ogg"), std::nullopt); // folders not resolved yet
        // The leading dot and the capitals are dropped from the extension, so this finds
        // aud_8.ogg.
        QCOMPARE(awaitTask(downloader().ensureLocalAudio(".OGG", 8)), media("voice/aud_8.ogg"));
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(ready.size(), 0);
        QCOMPARE(downloader().localAudioPathIfExists(8, "ogg"), media("voice/aud_8.ogg"));
        QCOMPARE(downloader().localAudioPathIfExists(9, "ogg"), std::nullopt);
        QCOMPARE(downloader().localAudioPathIfExists(0, "ogg"), std::nullopt);
    }

    void runningDownloadIsNotOnDisk()
    {
        awaitTask(downloader().invalidateAudio(1, "webm")); // resolves the folders
        // Holds the first reply open, which keeps the download running for as long as the checks
        // below need.
        m_server->injectFault("/api/serve_audio.php", {.hang = true, .times = 1});
        auto task = downloader().ensureLocalAudio("webm", 8);
        QTRY_COMPARE(m_server->heldCount(), 1);
        QVERIFY(downloader().isAudioDownloading(8));
        // The folders are known by now, so an empty answer means that the unfinished download is
        // not passed off as a file.
        QCOMPARE(downloader().localAudioPathIfExists(8, "webm"), std::nullopt);
        // Looks for the final name alone; a partial file under another name is allowed while the
        // download runs.
        QCOMPARE(filesBelow(mediaRoot()).filter(QRegularExpression("^voice/aud_8\\.webm$")), QStringList());
        // The connection drops; the client may send the request again, and that one is refused.
        m_server->injectFault("/api/serve_audio.php", {.status = 404});
        // Either warning will do: a client that sends the request again meets the 404, one that
        // does not reports the broken connection.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^MediaDownloader(\\.ensureLocalAudio falhou \\(id=8\\)|: HTTP 404 em )"));
        m_server->dropHeld();
        QCOMPARE(awaitTask(std::move(task)), std::nullopt);
        QVERIFY(!downloader().isAudioDownloading(8));
        QCOMPARE(filesBelow(mediaRoot()), QStringList()); // the partial file went too
    }

    // ------------------------------------------------------------------ validation

    void refusedDownloadLeavesNoFile()
    {
        // An expected message is also a check, since QTest fails the test if it never arrives.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^MediaDownloader: HTTP 404 em http://127\\.0\\.0\\.1:\\d+/api/serve_file\\.php\\?id=77 "
                                                "— descartando o corpo baixado$"));
        QCOMPARE(awaitTask(downloader().ensureLocalFileById("pdf", 77)), std::nullopt);
        // A 404 is final for this call; it is not tried a second time.
        QCOMPARE(m_server->requestsTo("/api/serve_file.php").size(), 1);
        QCOMPARE(filesBelow(mediaRoot()), QStringList());
    }

    void announcedLengthMustMatch_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain, short") << QByteArray() << false;
        QTest::newRow("gzip") << QByteArray("gzip") << true;
    }
    void announcedLengthMustMatch()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(bool, accepted);
        const QByteArray body(1000, 'v');
        // The handler refers to locals of this test, so no request may reach it after the function
        // returns.
        m_server->handle("/api/serve_file.php", [&](const FakeRequest&, FakeServerState&) {
            FakeResponse r;
            r.header("Content-Type", "application/octet-stream");
            if (encoding.isEmpty()) {
                // 1000 bytes arrive whole (chunked) under an announced length of 2000.
                r.header("Transfer-Encoding", "chunked");
                r.header("Content-Length", "2000");
                r.body = body;
            } else {
                r.header("Content-Encoding", encoding);
                // A length sent with a compressed body counts the compressed bytes, far fewer than
                // the 1000 that end up on disk. It must not be compared with the size of the
                // decoded file.
                r.body = gzip(body);
            }
            return r;
        });
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^MediaDownloader: .*serve_file\\.php\\?id=6 veio incompleto "
                                                                  "\\(1000 de 2000 bytes\\) — descartando$"));
        const std::optional<QString> path = awaitTask(downloader().ensureLocalFileById("bin", 6));
        QCOMPARE(path.has_value(), accepted);
        if (accepted)
            QCOMPARE(readFile(*path), body);
        else
            QCOMPARE(filesBelow(mediaRoot()), QStringList());
    }

    // Here the connection closes after 1000 of 2000 announced bytes, so the client itself reports
    // an error and the downloader's own length check is not what catches it. The other test sends
    // a complete chunked body for that.
    void cutConnectionLeavesNoPartialFile()
    {
        m_server->handle("/uploads/chat_images/b.jpg", [](const FakeRequest&, FakeServerState&) {
            FakeResponse r = FakeResponse::text(QByteArray(1000, 'x'), 200, "image/jpeg");
            r.header("Content-Length", "2000");
            r.closeAfterWrite = true;
            return r;
        });
        setPolicy(always);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^MediaDownloader\\.ensureLocal failed: HttpError\\(connection error"));
        QCOMPARE(awaitTask(downloader().ensureLocal("b.jpg", "chat_images")), std::nullopt);
        QCOMPARE(filesBelow(mediaRoot()), QStringList());
        // The next request tries again.
        state().uploadedFiles.insert("chat_images/b.jpg", {"whole", "image/jpeg"});
        // Gives the address back to the ordinary uploads, which now hold the whole file. A failed
        // image must not be remembered as failed.
        m_server->removeHandler("/uploads/chat_images/b.jpg");
        QCOMPARE(awaitTask(downloader().ensureLocal("b.jpg", "chat_images")), media("chat_images/b.jpg"));
    }

    void namesStayInsideTheMediaFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../evil.jpg";
        QTest::newRow("deeper") << "../../../evil.jpg";
        QTest::newRow("backslashes") << "..\\..\\evil.jpg";
        QTest::newRow("absolute") << "/tmp/evil.jpg";
        QTest::newRow("query and fragment") << "evil.jpg?x=1#y";
        QTest::newRow("control characters") << QString("a\tb\x01\r\n.jpg");
        QTest::newRow("direction override") << QString("foto\u202Egpj.exe");
        QTest::newRow("reserved device name") << "CON";
        QTest::newRow("reserved name with extension") << "nul.txt";
        // Common file systems allow 255 units in a name, so the local name has to be shortened
        // while the server is still asked for the full one.
        QTest::newRow("very long") << QString(300, 'x') + ".jpg";
        QTest::newRow("very long behind a parent") << "../" + QString(300, 'y') + ".jpg";
        // Each of these characters takes three bytes in UTF-8. The name has 204 characters but 604
        // bytes, so a limit counted in characters would let it through.
        QTest::newRow("very long, wide characters") << QString(200, QChar(0x4E2D)) + ".jpg";
    }
    void namesStayInsideTheMediaFolder()
    {
        QFETCH(QString, name);
        // Stored under the unaltered name, so the payload arrives only if cleaning up the local
        // name leaves the requested name as it was.
        state().uploadedFiles.insert("chat_images/" + name, {"payload", "image/jpeg"});
        setPolicy(always);
        const std::optional<QString> path = awaitTask(downloader().ensureLocal(name, "chat_images"));
        QVERIFY(path);
        // The file must lie directly in the folder of its kind, neither above it nor in a
        // subfolder made from the name.
        QCOMPARE(QFileInfo(*path).absolutePath(), media("chat_images"));
        QCOMPARE(readFile(*path), QByteArray("payload"));
        // Exactly one file was written, inside the media folder, and nothing beside it.
        const QStringList written = filesBelow(m_rig->folders->root()).filter(QRegularExpression("^(?!support/cookies/)"));
        // The search covers the rig's whole root, so a file that climbed out of the media folder
        // would appear in the list. Cookie storage is filtered out because it is not the
        // downloader's.
        QCOMPARE(written, QStringList{"support/kova_offline_media/chat_images/" + QFileInfo(*path).fileName()});
        // The name went to the server as one path segment.
        QCOMPARE(m_server->requests().size(), 1);
        // If the question mark in "evil.jpg?x=1#y" were sent unescaped, "x=1" would turn up here
        // as a query.
        QVERIFY(m_server->requests().first().query.isEmpty());
    }

    // Names that are blank or consist only of dots leave nothing to store, so they are answered
    // empty before any request.
    void dotNamesAreNoFiles()
    {
        setPolicy(always);
        for (const QString name : {".", "..", "  "})
            QCOMPARE(awaitTask(downloader().ensureLocal(name, "chat_images")), std::nullopt);
        // The folder argument is checked too: a kind that leads out of the media folder is refused
        // even with a good file name.
        QCOMPARE(awaitTask(downloader().ensureLocal("a.jpg", "../x")), std::nullopt);
        QVERIFY(m_server->requests().isEmpty());
    }

    // ------------------------------------------------------------------ attachments

    void cachedAttachmentsAreChecked_data()
    {
        QTest::addColumn<QByteArray>("cached");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::addColumn<QString>("problem"); // empty: reused
        QTest::newRow("good") << pdfBytes(100) << std::optional<qint64>() << QString();
        // An expected size of 0 counts as unknown; otherwise the 116-byte copy would be refused.
        QTest::newRow("expected 0") << pdfBytes(100) << std::optional<qint64>(0) << QString();
        // The header starts at offset 1020, so "%PDF" fills the last four of the first 1024 bytes
        // and the hyphen after it is the first one outside.
        QTest::newRow("header past byte 1024") << QByteArray(1020, ' ') + pdfBytes(100) << std::optional<qint64>()
                                               << "semCabecalhoPdf";
        // The marker is present but followed by 5000 other bytes, so finding it somewhere in the
        // file is not enough.
        QTest::newRow("end marker far from the end") << pdfBytes(10) + QByteArray(5000, 'z') << std::optional<qint64>()
                                                     << "pdfTruncado";
        // Expects 117 bytes where the cached copy has 116.
        QTest::newRow("size differs") << pdfBytes(100) << std::optional<qint64>(pdfBytes(100).size() + 1)
                                      << "tamanhoDivergente";
        QTest::newRow("empty") << QByteArray() << std::optional<qint64>() << "vazio";
    }
    void cachedAttachmentsAreChecked()
    {
        QFETCH(QByteArray, cached);
        QFETCH(std::optional<qint64>, expected);
        QFETCH(QString, problem);
        const QString target = media("files/file_5.pdf");
        // Planted under the very name the downloader uses for attachment 5, so it is taken for an
        // earlier download.
        writeFile(target, cached);
        if (!problem.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, qPrintable("MediaDownloader: anexo 5 em cache recusado (" + problem +
                                                          ") — apagando e rebaixando"));
            if (expected) // the fresh copy differs from the expected size as well
                QTest::ignoreMessage(QtWarningMsg, qPrintable("MediaDownloader: anexo 5 baixado mas suspeito (" + problem +
                                                              ") — entregando assim mesmo"));
        }
        QCOMPARE(awaitTask(downloader().ensureLocalFileById(".PDF", 5, expected)), target);
        QCOMPARE(m_server->requestsTo("/api/serve_file.php").size(), problem.isEmpty() ? 0 : 1);
        // A good copy comes back byte for byte. A refused one has been replaced by the server's
        // version under the same path.
        QCOMPARE(readFile(target), problem.isEmpty() ? cached : pdfBytes(20000));
    }

    // A cached copy that fails the check is fetched again, but a fresh one that fails is logged
    // and handed over all the same.
    void suspiciousFreshAttachmentIsStillAnswered()
    {
        state().filesById.insert(12, {"not a pdf at all", "application/pdf"});
        QTest::ignoreMessage(QtWarningMsg, "MediaDownloader: anexo 12 baixado mas suspeito (semCabecalhoPdf) — entregando assim mesmo");
        QCOMPARE(awaitTask(downloader().ensureLocalFileById("pdf", 12)), media("files/file_12.pdf"));
        // Without an extension the local name has no dot either.
        QCOMPARE(awaitTask(downloader().ensureLocalFileById("", 8)), media("files/file_8"));
        QCOMPARE(awaitTask(downloader().ensureLocalFileById("pdf", 0)), std::nullopt);
    }

    // ------------------------------------------------------------------ retries and invalidation

    void failedVoiceIsRetriedWhenTheNetworkReturns()
    {
        MediaDownloader& d = downloader();
        // The downloader subscribes to link changes when it is created, and does so once.
        QCOMPARE(m_connectivity->listenCalls, 1);
        QSignalSpy ready(&d, &MediaDownloader::audioReady);
        // Has no count, so it answers each further voice request with 404 until clearFaults is
        // called.
        m_server->injectFault("/api/serve_audio.php", {.status = 404});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^MediaDownloader: HTTP 404 em .*serve_audio"));
        QCOMPARE(awaitTask(d.ensureLocalAudio("webm", 8)), std::nullopt);
        // The extension is kept beside the id because a retry needs both to ask for the file
        // again.
        QCOMPARE(d.failedAudio(), (QList<QPair<qint64, QString>>{{8, "webm"}}));

        m_connectivity->sendChange({"none"}); // no link: nothing
        QCoreApplication::processEvents();
        QCOMPARE(m_server->requestsTo("/api/serve_audio.php").size(), 1);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^MediaDownloader: HTTP 404 em .*serve_audio"));
        m_connectivity->sendChange({"mobile"});
        QTRY_COMPARE(m_server->requestsTo("/api/serve_audio.php").size(), 2);
        // Waits for the retry to end, so that the next change is ignored for repeating the same
        // list and not because a download is still running.
        QTRY_VERIFY(!d.isAudioDownloading(8));
        m_connectivity->sendChange({"mobile"}); // the same list again: dropped
        QCoreApplication::processEvents();
        QCOMPARE(m_server->requestsTo("/api/serve_audio.php").size(), 2);

        m_server->clearFaults();
        m_connectivity->sendChange({"wifi"});
        QTRY_COMPARE(ready.size(), 1);
        QVERIFY(d.failedAudio().isEmpty());
        QCOMPARE(readFile(media("voice/aud_8.webm")), QByteArray(5000, 'a'));

        // After dispose nothing is retried or announced, and nothing new is fetched.
        d.dispose();
        m_server->injectFault("/api/serve_audio.php", {.status = 404});
        QCOMPARE(awaitTask(d.ensureLocalAudio("webm", 9)), std::nullopt);
        m_connectivity->sendChange({"ethernet"});
        QCoreApplication::processEvents();
        // The three requests are the first attempt and the retries on mobile and wifi. Neither the
        // call nor the link change after dispose adds one.
        QCOMPARE(m_server->requestsTo("/api/serve_audio.php").size(), 3);
    }

    // The result tells whether a file was deleted: false where there is none and for id 0, true
    // once a copy has gone.
    void invalidation()
    {
        QCOMPARE(awaitTask(downloader().invalidateAudio(8, "webm")), false); // nothing there, nothing logged
        QCOMPARE(awaitTask(downloader().ensureLocalAudio("webm", 8)), media("voice/aud_8.webm"));
        QCOMPARE(awaitTask(downloader().ensureLocalFileById("pdf", 5)), media("files/file_5.pdf"));
        QCOMPARE(awaitTask(downloader().invalidateAudio(0, "webm")), false);
        // An empty extension still finds aud_8.webm, and the call below accepts one with a leading
        // dot.
        QCOMPARE(awaitTask(downloader().invalidateAudio(8, "")), true);
        QCOMPARE(awaitTask(downloader().invalidateFile(5, ".pdf")), true);
        QCOMPARE(filesBelow(mediaRoot()), QStringList());
        QCOMPARE(awaitTask(downloader().ensureLocalAudio("webm", 8)), media("voice/aud_8.webm"));
        // The second request shows that the copy had really gone; otherwise the last call would
        // have been answered from disk.
        QCOMPARE(m_server->requestsTo("/api/serve_audio.php").size(), 2);
    }

    // ------------------------------------------------------------------ folders and lifetime

    void earlierMediaFolderIsMovedIn()
    {
        const QString legacy = QDir(m_rig->folders->root()).filePath("legacy");
        // Has to be set before the downloader is first used, as the older folder is looked for
        // when the folders are resolved.
        m_rig->folders->m_legacy = legacy;
        writeFile(QDir(legacy).filePath("offline_media/chat_images/a.jpg"), "old");
        setPolicy(always);
        QCOMPARE(awaitTask(downloader().ensureLocal("a.jpg", "chat_images")), media("chat_images/a.jpg"));
        // The server's image has other content, so "old" can only have come from the earlier
        // folder.
        QCOMPARE(readFile(media("chat_images/a.jpg")), QByteArray("old"));
        QVERIFY(m_server->requests().isEmpty());
    }

    // The offline copies are the user's messages: every folder of them is owner-only, also
    // one an earlier version left open.
    void mediaFoldersAreOwnerOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("existedOpen");
        for (const bool open : {false, true}) {
            const char* how = open ? "left open before" : "new";
            QTest::addRow("image, %s", how) << "chat_images" << open;
            QTest::addRow("attachment, %s", how) << "files" << open;
            QTest::addRow("voice, %s", how) << "voice" << open;
        }
    }
    void mediaFoldersAreOwnerOnly()
    {
        QFETCH(QString, kind);
        QFETCH(bool, existedOpen);
        if (existedOpen) {
            QVERIFY(QDir().mkpath(media(kind)));
            // Amounts to mode 0755: others may list and enter the folder but not write to it.
            const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                              QFileDevice::ExeOther;
            // Both levels are opened before the first download, so creating new folders with the
            // right mode is not enough; existing ones have to be tightened from 0755 to 0700.
            QVERIFY(QFile::setPermissions(mediaRoot(), open) && QFile::setPermissions(media(kind), open));
        }
        setPolicy(always);
        std::optional<QString> path;
        // Each kind goes through its own method, so each of those ways has to secure the folders.
        if (kind == QLatin1String("files"))
            path = awaitTask(downloader().ensureLocalFileById("pdf", 5));
        else if (kind == QLatin1String("voice"))
            path = awaitTask(downloader().ensureLocalAudio("webm", 8));
        else
            path = awaitTask(downloader().ensureLocal("a.jpg", kind));
        QVERIFY(path);
        QCOMPARE(QFileInfo(*path).absolutePath(), media(kind));
        QCOMPARE(fileMode(mediaRoot()), 0700);
        QCOMPARE(fileMode(media(kind)), 0700);
    }

    void missingFoldersFailTheCallerEveryTime()
    {
        // Replaces the folders before the downloader is created. With none to store into, callers
        // get an exception, unlike a failed download, which gives an empty result. The second call
        // fails like the first, and the server is never asked.
        m_rig->container->overrideWithValue<KnownFolders>(knownFoldersProvider, std::make_shared<NoFolders>());
        MediaDownloader& d = downloader();
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(d.ensureLocalAudio("webm", 8)));
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(d.ensureLocalFileById("pdf", 5)));
        QVERIFY(m_server->requests().isEmpty());
    }

    void theEndOfASessionGivesUpItsDownloads_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("voice") << "voice";
        QTest::newRow("attachment") << "files";
        QTest::newRow("image") << "chat_images";
    }
    void theEndOfASessionGivesUpItsDownloads()
    {
        // Downloads asked for during a session, still running when it ends (sign-out or
        // expiry): nothing of them lands afterwards, and nothing failed is retried.
        QFETCH(QString, kind);
        using namespace std::chrono_literals;
        const QString path = kind == QLatin1String("voice")   ? QStringLiteral("/api/serve_audio.php")
                             : kind == QLatin1String("files") ? QStringLiteral("/api/serve_file.php")
                                                              : QStringLiteral("/uploads/chat_images/a.jpg");
        setPolicy(always, always);
        // Holds its own share of the downloader, because the container lets go of it when the
        // session ends and downloader() would then return a new one.
        const std::shared_ptr<MediaDownloader> d = m_rig->container->read(mediaDownloaderProvider);
        // Fails once, for voice message 9, so that the session ends with an entry in the list of
        // failures as well as a running download.
        m_server->injectFault(QStringLiteral("/api/serve_audio.php"), {.status = 503, .times = 1});
        QVERIFY(!awaitTask(d->ensureLocalAudio("webm", 9))); // failed: waits for the network to come back
        QCOMPARE(d->failedAudio().size(), 1);

        // The delay runs on the rig's clock, so the reply stays out until the test advances it.
        m_server->injectFault(path, {.delay = 5000ms, .times = 1});
        QSignalSpy ready(d.get(), &MediaDownloader::audioReady);
        QCoro::Task<std::optional<QString>> running = kind == QLatin1String("voice") ? d->ensureLocalAudio("webm", 8)
                                                      : kind == QLatin1String("files")
                                                          ? d->ensureLocalFileById("pdf", 5)
                                                          : d->ensureLocal("a.jpg", kind);
        // For voice the address has already had the failed request for id 9, so the running one is
        // the second.
        QTRY_COMPARE(m_server->requestsTo(path).size(), kind == QLatin1String("voice") ? 2 : 1);

        m_rig->container->read(sessionSourcesProvider)->stopAll();
        QVERIFY(!m_rig->container->exists(mediaDownloaderProvider)); // the next session gets its own
        // The clock has not moved yet, so the task can be ready only because it was given up.
        QTRY_VERIFY(running.isReady()); // at once, not when the reply comes
        QCOMPARE(awaitTask(std::move(running)), std::optional<QString>());
        // Now the delayed reply falls due. The checks below show that it neither writes a file nor
        // marks the download as failed.
        m_rig->clock->advance(5000ms); // the reply the download waited for
        QVERIFY(d->failedAudio().isEmpty());
        QVERIFY(!d->isAudioDownloading(8));
        QCOMPARE(filesBelow(mediaRoot()), QStringList());

        // The failed voice download of the ended session is not fetched again, the network's
        // return included.
        const qsizetype asked = m_server->requests().size();
        // Goes through "none" first so that "wifi" counts as a change; a repeated list is dropped
        // without a retry.
        m_connectivity->sendChange({"none"});
        m_connectivity->sendChange({"wifi"});
        // Asks for the retry directly as well, so the result does not depend on the link change
        // alone.
        awaitTask(d->retentarAudiosFalhos());
        QCOMPARE(m_server->requests().size(), asked);
        QCOMPARE(ready.count(), 0);
        QCOMPARE(filesBelow(mediaRoot()), QStringList());

        // Asked again (a page of the ended session written late), it starts nothing.
        QCoro::Task<std::optional<QString>> late = kind == QLatin1String("voice")   ? d->ensureLocalAudio("webm", 8)
                                                   : kind == QLatin1String("files") ? d->ensureLocalFileById("pdf", 5)
                                                                                    : d->ensureLocal("a.jpg", kind);
        QCOMPARE(awaitTask(std::move(late)), std::optional<QString>());
        QCOMPARE(m_server->requests().size(), asked);
        QCOMPARE(filesBelow(mediaRoot()), QStringList());

        // The next session's downloader works.
        QVERIFY(awaitTask(downloader().ensureLocalAudio("webm", 8)));
    }

    void newHttpClientGivesANewDownloader()
    {
        // A QPointer does not keep the object alive and turns null when it is destroyed, so it can
        // show that the old downloader is really gone.
        QPointer<MediaDownloader> first = &downloader();
        // The downloader is built on this client, so dropping the client has to drop the
        // downloader with it, before anyone asks for a new one.
        m_rig->container->invalidate(sessionlessApiClientProvider);
        QVERIFY(!m_rig->container->exists(mediaDownloaderProvider));
        QVERIFY(first.isNull());
        QVERIFY(awaitTask(downloader().ensureLocalAudio("webm", 8)));
    }
};

KOVA_TEST_GUILESS_MAIN(TestMediaDownloader)
#include "tst_media_downloader.moc"
