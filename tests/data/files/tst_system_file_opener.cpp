/*
 * Tests the checks that recognise programs and the opener that uses them before handing a file to
 * the system. The first two tables try the checks alone, on names, MIME types and leading bytes.
 * The later slots write real files into a temporary directory and run the opener against a fake
 * system handler, which records each URL it receives. They compare both the answer and that
 * record, so a refusal counts only if the handler was not called. The directory is shared by the
 * slots, and each file gets its own name in it.
 */
#include "data/files/executable_files.h"
#include "data/files/system_file_opener.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_url_opener.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// A system handler that fails by throwing.
class ThrowingFileUrlOpener final : public UrlOpener {
public:
    // Stands in for a handler that fails with an exception instead of returning false.
    bool openUrl(const QUrl&) override { throw std::runtime_error("no handler"); }
};

} // namespace

// Opening a downloaded file with the system's application: programs and scripts never
// reach the system, whatever they are called.
class TestSystemFileOpener : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Returns the full path, or an empty string if the file cannot be opened for writing, which
    // callers can test. The file is closed when the function returns, so the bytes are on disk
    // before the opener looks at them.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(bytes);
        return path;
    }

private slots:
    void executableNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("executable");
        QTest::newRow("exe") << "setup.exe" << true;
        QTest::newRow("upper case msi") << "SETUP.MSI" << true;
        // Windows ignores trailing dots and spaces in a file name, so this name would still reach
        // nota.exe.
        QTest::newRow("trailing dot and space") << "nota.exe. " << true;
        // The last extension decides; the ".pdf" before it does not help.
        QTest::newRow("double extension") << "fatura.pdf.scr" << true;
        QTest::newRow("shell script") << "instala.sh" << true;
        QTest::newRow("desktop entry") << "app.desktop" << true;
        QTest::newRow("appimage") << "Programa.AppImage" << true;
        QTest::newRow("javascript") << "a.js" << true;
        QTest::newRow("shortcut") << "atalho.lnk" << true;
        QTest::newRow("jar") << "app.jar" << true;
        QTest::newRow("powershell") << "x.ps1" << true;
        QTest::newRow("path with folders") << "/tmp/files/file_3.bat" << true;
        QTest::newRow("pdf") << "nota.pdf" << false;
        // "exe" counts only as an extension, not as the name before the dot.
        QTest::newRow("exe inside the name only") << "exe.pdf" << false;
        QTest::newRow("no extension") << "LEIAME" << false;
        QTest::newRow("empty") << "" << false;
    }
    void executableNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, executable);
        QCOMPARE(ExecutableFiles::hasExecutableName(name), executable);
    }

    // Type and content are judged separately, so each row gives one expected answer per check.
    void executableTypesAndContents_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("byMime");
        QTest::addColumn<bool>("byContent");
        // The length is given because the bytes include a zero, at which a plain C string would
        // end.
        QTest::newRow("windows program") << "application/x-msdownload" << QByteArray("MZ\x90\x00", 4) << true << true;
        // The literal is split because E is a hexadecimal digit and would otherwise be read as
        // part of the \x7f escape.
        QTest::newRow("elf") << "application/x-executable" << QByteArray("\x7f" "ELF\x02") << true << true;
        // Parameters after the semicolon must not hide the type.
        QTest::newRow("script") << "text/x-shellscript; charset=utf-8" << QByteArray("#!/bin/sh\nrm -rf ~\n") << true << true;
        // A byte-order mark and blanks before the header are skipped, so they cannot disguise a
        // desktop entry.
        QTest::newRow("desktop entry with bom") << "application/x-desktop" << QByteArray("\xef\xbb\xbf  [Desktop Entry]\nExec=x")
                                                << true << true;
        // With no type given, the content alone must give the program away.
        QTest::newRow("mach-o") << "" << QByteArray::fromHex("cffaedfe07000001") << false << true;
        QTest::newRow("pdf") << "application/pdf" << QByteArray("%PDF-1.7\n") << false << false;
        QTest::newRow("text") << "text/plain" << QByteArray("olá") << false << false;
    }
    void executableTypesAndContents()
    {
        QFETCH(QString, mime);
        QFETCH(QByteArray, head);
        QFETCH(bool, byMime);
        QFETCH(bool, byContent);
        QCOMPARE(ExecutableFiles::hasExecutableMime(mime), byMime);
        QCOMPARE(ExecutableFiles::startsLikeProgram(head), byContent);
    }

    void programsAreNeverHandedToTheSystem_data()
    {
        QTest::addColumn<QString>("diskName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("attachmentName");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("opened");
        QTest::newRow("document") << "file_1.pdf" << QByteArray("%PDF-1.4 ...") << "nota.pdf" << "application/pdf" << true;
        QTest::newRow("script by disk name") << "file_2.sh" << QByteArray("echo oi") << "x.sh" << "" << false;
        // The disk name and the bytes are harmless here; only the attachment name leads to the
        // refusal.
        QTest::newRow("program by attachment name") << "file_3" << QByteArray("dados") << "setup.exe" << "" << false;
        // Neither name has an extension, so only the declared type can refuse it.
        QTest::newRow("program by type") << "file_4" << QByteArray("dados") << "setup" << "application/x-msdownload" << false;
        QTest::newRow("program by content") << "file_5" << QByteArray("\x7f" "ELF\x02\x01") << "foto" << "" << false;
        // Both names and the type say plain text, so the first bytes decide.
        QTest::newRow("script posing as a text") << "file_6.txt" << QByteArray("#!/bin/bash\n") << "leia.txt" << "text/plain"
                                                 << false;
    }
    void programsAreNeverHandedToTheSystem()
    {
        QFETCH(QString, diskName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, attachmentName);
        QFETCH(QString, mime);
        QFETCH(bool, opened);
        QVERIFY(dir.isValid());
        const QString path = writeFile(diskName, bytes);
        QVERIFY(!path.isEmpty());
        // Read before opening, to compare afterwards.
        const QFileDevice::Permissions before = QFile::permissions(path);
        // The test keeps its own pointer to the handler so that it can read the record after the
        // call.
        auto system = std::make_shared<FakeUrlOpener>();
        SystemFileOpener opener(system);
        QCOMPARE(awaitTask(opener.abrirArquivoNoSistema(path, attachmentName, mime)), opened);
        // Exactly one call when the file is opened and none when it is refused.
        QCOMPARE(system->opened.size(), opened ? 1 : 0);
        // The record is empty after a refusal, so front() may be read only when the file was
        // opened.
        if (opened)
            QCOMPARE(system->opened.front(), QUrl::fromLocalFile(path));
        QCOMPARE(QFile::permissions(path), before); // nothing made executable
    }

    void fileWithExecutePermissionIsNotOpened()
    {
        const QString path = writeFile(QStringLiteral("file_7.pdf"), "%PDF-1.4");
        // The execute bit is added to the existing permissions, so the file stays readable. Name
        // and content remain those of a PDF, which leaves the permission as the only reason to
        // refuse.
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner));
        auto system = std::make_shared<FakeUrlOpener>();
        SystemFileOpener opener(system);
        QVERIFY(!awaitTask(opener.abrirArquivoNoSistema(path, QStringLiteral("nota.pdf"), QString())));
        QVERIFY(system->opened.isEmpty());
    }

    void blankPathAndSystemFailuresAnswerFalse()
    {
        auto system = std::make_shared<FakeUrlOpener>();
        SystemFileOpener opener(system);
        // A path made only of spaces is refused before the handler is asked, as the empty record
        // shows.
        QVERIFY(!awaitTask(opener.abrirArquivoNoSistema(QStringLiteral("   "))));
        QVERIFY(system->opened.isEmpty());
        const QString path = writeFile(QStringLiteral("file_8.pdf"), "%PDF-1.4");
        // The handler now reports failure but still records the call. The single entry below shows
        // that the false answer came from the system and not from an earlier check.
        system->succeed = false;
        QVERIFY(!awaitTask(opener.abrirArquivoNoSistema(path)));
        QCOMPARE(system->opened.size(), 1);
        // An exception from the handler must end as a false answer and not escape through the
        // task.
        SystemFileOpener throwing(std::make_shared<ThrowingFileUrlOpener>());
        QVERIFY(!awaitTask(throwing.abrirArquivoNoSistema(path)));
    }
};

KOVA_TEST_GUILESS_MAIN(TestSystemFileOpener)
#include "tst_system_file_opener.moc"
