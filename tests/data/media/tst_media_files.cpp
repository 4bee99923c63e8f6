/*
 * Checks the names given to media files on disk and the rules that tell a usable cached file from
 * a broken one. Most tests are tables: a _data method fills the rows and the method of the same
 * name without the suffix runs once per row. The integrity rules are tested twice, first on byte
 * buffers held in memory and then on real files in a temporary folder. That way the borders of the
 * header and end marker windows are covered both with and without the reading of the file.
 */
#include "data/media/integridade_arquivo.h"
#include "data/media/media_file_names.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Lets the optional problem be a column type, since addColumn and QFETCH pass their values through
// QVariant.
Q_DECLARE_METATYPE(std::optional<ProblemaArquivo>)

namespace {

// A buffer of `size` dots with `text` written at `offset` (when it fits).
QByteArray bytesWith(qint64 size, qint64 offset, const QByteArray& text)
{
    // Text that does not fit is left out whole, not cut: 5 bytes at 1019 end at 1024 and fit a
    // buffer of 1024, while at 1020 they would end at 1025 and the buffer stays all dots. An
    // offset of -1 asks for plain filler.
    QByteArray out(size, '.');
    if (offset >= 0 && offset + text.size() <= size)
        out.replace(offset, text.size(), text);
    return out;
}

} // namespace

// File names of the offline media folder and the integrity rules of cached attachments.
class TestMediaFiles : public QObject {
    Q_OBJECT

private slots:
    // The extension is lower-cased and loses its dots, separators, blanks and punctuation. If
    // nothing is left, or more than 15 characters are, an attachment goes without an extension
    // while a voice file falls back to webm.
    void cleanedExtensions_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("attachment");
        QTest::addColumn<QString>("voice");
        QTest::newRow("upper case with dot") << ".PDF" << "file_42.pdf" << "aud_42.pdf";
        QTest::newRow("plain") << "m4a" << "file_42.m4a" << "aud_42.m4a";
        QTest::newRow("inner dot") << "tar.gz" << "file_42.targz" << "aud_42.targz";
        QTest::newRow("empty") << "" << "file_42" << "aud_42.webm";
        QTest::newRow("only a dot") << "." << "file_42" << "aud_42.webm";
        // Only x and y survive the cleaning, so an extension cannot lead the file name into
        // another folder.
        QTest::newRow("separators and junk") << "../x/ y!" << "file_42.xy" << "aud_42.xy";
        QTest::newRow("two leading dots") << "..ogg" << "file_42.ogg" << "aud_42.ogg";
        QTest::newRow("15 characters kept") << "abcdefghijklmno" << "file_42.abcdefghijklmno" << "aud_42.abcdefghijklmno";
        // A longer one is no file type, and a few hundred would make a name no disk takes.
        QTest::newRow("16 characters dropped") << "abcdefghijklmnop" << "file_42" << "aud_42.webm";
        QTest::newRow("300 characters dropped") << QString(300, QLatin1Char('e')) << "file_42" << "aud_42.webm";
    }
    void cleanedExtensions()
    {
        QFETCH(QString, extension);
        QFETCH(QString, attachment);
        QFETCH(QString, voice);
        QCOMPARE(MediaFileNames::attachmentFileName(42, extension), attachment);
        QCOMPARE(MediaFileNames::audioFileName(42, extension), voice);
    }

    // A plain name is kept as it is. Another one becomes "media_", a part that depends on the
    // name, and the cleaned last path segment, or nothing after that part when the segment is
    // unusable.
    void safeLocalNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("endsWith"); // of the local name when not plain
        QTest::newRow("plain") << "foto 1.jpg" << true << "";
        QTest::newRow("three dots") << "..." << true << "";
        QTest::newRow("parent") << "../evil.jpg" << false << "_evil.jpg";
        // Backslashes count as separators on every platform here, so the result does not depend on
        // where the test runs.
        QTest::newRow("backslashes") << "..\\..\\evil.jpg" << false << "_evil.jpg";
        QTest::newRow("absolute") << "/etc/passwd" << false << "_passwd";
        QTest::newRow("drive") << "C:evil.jpg" << false << "_evil.jpg";
        // Qt reads a path that starts with a colon as a resource path. The colon may stay in the
        // local name because the prefix now stands before it.
        QTest::newRow("resource path") << ":evil.jpg" << false << "_:evil.jpg";
        QTest::newRow("control character") << QString("a\nb.jpg") << false << "_ab.jpg";
        QTest::newRow("dot dot") << ".." << false << "";
        QTest::newRow("trailing separator") << "pasta/" << false << "";
        QTest::newRow("ends in dot dot") << "a/.." << false << "";
        // U+202E turns the reading direction, so the name would be shown with its end reversed and
        // look like a jpg; the character is dropped.
        QTest::newRow("direction override") << QString("foto\u202Egpj.exe") << false << "_fotogpj.exe";
        QTest::newRow("long, extension kept") << QString(300, 'a') + ".jpg" << false << "aaa.jpg";
        // Each of these characters takes two bytes in UTF-8, so the name has 204 characters but
        // 404 bytes, and the limit counts bytes.
        QTest::newRow("long, wide characters") << QString(200, QChar(0xE7)) + ".pdf" << false << "\u00E7.pdf";
        // One emoji is four bytes in UTF-8 and two UTF-16 units. A cut inside a pair would leave
        // half a character behind.
        QTest::newRow("long, emoji at the cut") << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(80) << false
                                                << QString::fromUtf8("\xF0\x9F\x98\x80");
        // Two rules meet here: the folder part goes first, then the remaining 304 characters are
        // shortened in front of the extension.
        QTest::newRow("long behind a parent") << "../" + QString(300, 'b') + ".png" << false << "bbb.png";
        QTest::newRow("long extension") << QString(60, 'c') + "." + QString(200, 'd') << false << "ddd";
        // The bound is inclusive: a name of exactly this many bytes is still plain and comes back
        // unchanged.
        QTest::newRow("at the length bound") << QString(MediaFileNames::kMaxLocalNameBytes, 'e') << true << "";
    }
    void safeLocalNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QFETCH(QString, endsWith);
        QCOMPARE(MediaFileNames::isPlainFileName(name), plain);
        const QString local = MediaFileNames::safeLocalName(name);
        QVERIFY(MediaFileNames::isPlainFileName(local));
        // Short enough for any file system, and cut between whole characters.
        QVERIFY2(local.toUtf8().size() <= MediaFileNames::kMaxLocalNameBytes, qPrintable(local));
        // Half of a surrogate pair does not survive the way to UTF-8 and back, so a bad cut shows
        // up as a difference.
        QCOMPARE(QString::fromUtf8(local.toUtf8()), local);
        // QDir::filePath returns an absolute path unchanged, so this also shows that the local
        // name is relative to the folder.
        QCOMPARE(QDir(QStringLiteral("/media")).filePath(local), QStringLiteral("/media/") + local);
        if (plain) {
            QCOMPARE(local, name);
            return;
        }
        QVERIFY2(local.startsWith("media_"), qPrintable(local));
        QVERIFY2(local.endsWith(endsWith), qPrintable(local));
        // Without a usable ending the name is the 6 characters of the prefix and 16 more, 22 in
        // all.
        if (endsWith.isEmpty())
            QCOMPARE(local.size(), QString("media_").size() + 16);
        // The same name always gives the same local name; another name another one.
        QCOMPARE(MediaFileNames::safeLocalName(name), local);
        QVERIFY(MediaFileNames::safeLocalName(name + "x") != local);
    }

    // Blanks around the extension, its case and one leading dot do not matter. With two dots one
    // remains, so "..pdf" is compared as ".pdf" and fails.
    void pdfExtensions_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("pdf");
        QTest::newRow("pdf") << "pdf" << true;
        QTest::newRow(".PDF with blanks") << " .PDF " << true;
        QTest::newRow("two dots") << "..pdf" << false;
        QTest::newRow("pdfx") << "pdfx" << false;
        QTest::newRow("empty") << "" << false;
    }
    void pdfExtensions()
    {
        QFETCH(QString, extension);
        QFETCH(bool, pdf);
        QCOMPARE(ehExtensaoPdf(extension), pdf);
    }

    // The rules are tried in a fixed order: an empty file first, then a size that differs from the
    // expected one, and the header and end marker only for a PDF. The first rule that applies
    // gives the problem, and no value means the file is usable.
    void decision_data()
    {
        QTest::addColumn<bool>("isPdf");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::addColumn<std::optional<ProblemaArquivo>>("problem");
        using E = std::optional<qint64>;
        using P = std::optional<ProblemaArquivo>;
        const QByteArray goodHead = bytesWith(1024, 0, "%PDF-");
        const QByteArray goodTail = bytesWith(4096, 4000, "%%EOF");
        QTest::newRow("empty") << false << QByteArray() << QByteArray() << qint64(0) << E() << P(ProblemaArquivo::vazio);
        QTest::newRow("any file") << false << QByteArray() << QByteArray() << qint64(10) << E() << P();
        QTest::newRow("size differs") << false << QByteArray() << QByteArray() << qint64(1233) << E(1234)
                                      << P(ProblemaArquivo::tamanhoDivergente);
        // An expected size of 0 is treated like an unknown one, so 1233 bytes pass.
        QTest::newRow("expected 0 not compared") << false << QByteArray() << QByteArray() << qint64(1233) << E(0) << P();
        // Neither header nor end marker is present, yet the size is what gets reported: 9 bytes
        // against 8 expected.
        QTest::newRow("size wins over the pdf rules") << true << QByteArray() << QByteArray() << qint64(9) << E(8)
                                                      << P(ProblemaArquivo::tamanhoDivergente);
        QTest::newRow("good pdf") << true << goodHead << goodTail << qint64(9000) << E(9000) << P();
        // The header may start anywhere as long as it ends inside the first 1024 bytes: 1019 + 5 =
        // 1024 is the last position that counts.
        QTest::newRow("header ends at byte 1024") << true << bytesWith(1024, 1019, "%PDF-") << goodTail << qint64(9000) << E()
                                                  << P();
        QTest::newRow("header crosses byte 1024") << true << bytesWith(1024, 1020, "%PDF-") + "%PDF-" << goodTail
                                                  << qint64(9000) << E() << P(ProblemaArquivo::semCabecalhoPdf);
        QTest::newRow("no end marker") << true << goodHead << bytesWith(4096, -1, "") << qint64(9000) << E()
                                       << P(ProblemaArquivo::pdfTruncado);
        // A file shorter than both windows has the same 14 bytes as head and as tail.
        QTest::newRow("small pdf") << true << QByteArray("%PDF-1.4 %%EOF") << QByteArray("%PDF-1.4 %%EOF") << qint64(14) << E()
                                   << P();
    }
    void decision()
    {
        QFETCH(bool, isPdf);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        QFETCH(qint64, size);
        QFETCH(std::optional<qint64>, expected);
        QFETCH(std::optional<ProblemaArquivo>, problem);
        QCOMPARE(avaliarIntegridade(isPdf, tail, head, size, expected), problem);
    }

    // The same rules with the file read from disk. No expected size is given, so only emptiness
    // and the PDF rules can decide.
    void filesOnDisk_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-": no file
        QTest::addColumn<bool>("isPdf");
        QTest::addColumn<std::optional<ProblemaArquivo>>("problem");
        using P = std::optional<ProblemaArquivo>;
        // A file that is not there is reported as empty, not as an error of its own.
        QTest::newRow("missing") << QByteArray("-") << false << P(ProblemaArquivo::vazio);
        QTest::newRow("empty") << QByteArray() << true << P(ProblemaArquivo::vazio);
        QTest::newRow("not a pdf: length only") << QByteArray("abc") << false << P();
        QTest::newRow("whole pdf") << "%PDF-1.7\n" + QByteArray(20000, 'x') + "\n%%EOF\n" << true << P();
        // The header covers bytes 1020 to 1024, counted from 0, so its last byte lies just outside
        // the first 1024.
        QTest::newRow("header at 1020") << QByteArray(1020, ' ') + "%PDF-" + QByteArray(100, 'x') + "%%EOF" << true
                                        << P(ProblemaArquivo::semCabecalhoPdf);
        // The marker starts at byte 9 of 14 + 4092 = 4106 bytes. The last 4096 begin at byte 10,
        // so the first character of the marker is missed.
        QTest::newRow("end marker too early") << "%PDF-1.7 %%EOF" + QByteArray(4092, 'x') << true
                                              << P(ProblemaArquivo::pdfTruncado);
        // One filler byte less gives 4105 bytes; the last 4096 now begin at byte 9, exactly where
        // the marker starts.
        QTest::newRow("end marker just inside") << "%PDF-1.7 %%EOF" + QByteArray(4091, 'x') << true << P();
    }
    void filesOnDisk()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, isPdf);
        QFETCH(std::optional<ProblemaArquivo>, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.pdf");
        if (content != "-") {
            // The file object ends with this block, which flushes and closes it before the check
            // below reads the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QCOMPARE(awaitTask(avaliarArquivoNoDisco(path, isPdf, std::nullopt)), problem);
    }

    // bareName gives the value alone, while toString puts the type name and a dot in front of it.
    void problemNames()
    {
        QCOMPARE(bareName(ProblemaArquivo::pdfTruncado), QString("pdfTruncado"));
        QCOMPARE(toString(ProblemaArquivo::vazio), QString("ProblemaArquivo.vazio"));
    }
};

KOVA_TEST_GUILESS_MAIN(TestMediaFiles)
#include "tst_media_files.moc"
