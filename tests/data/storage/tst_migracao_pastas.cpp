/*
 * Checks migrarPastaDeDados, which moves a folder's contents to another place and removes the
 * emptied source, on real files beneath fake documents and application support folders. A test
 * lays out the source with build, awaits the migration, then turns the folders back into text
 * lists with read and compares them. Both helpers share one notation, so a result can be held
 * directly against the list that describes it. Failed moves show up as log warnings and not as
 * exceptions, so the two failing cases register the warning they expect before they start.
 */
#include "support/harness/await_task.h"
#include "data/storage/migracao_pastas.h"
#include "support/platform/fake_known_folders.h"
#include "support/harness/test_main.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// A tree as "path=contents" for files and "path/" for folders, sorted.
using Tree = QStringList;

// Writes the tree below root, creating parent folders as needed. The first '=' splits a file
// entry, so "sub/b.bin=xyz" makes the folder sub and a file b.bin holding xyz; contents may
// contain '=' but a path may not.
void build(const QString& root, const Tree& tree)
{
    for (const QString& entry : tree) {
        if (entry.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(root + QLatin1Char('/') + entry);
            continue;
        }
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString path = root + QLatin1Char('/') + entry.left(eq);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(entry.mid(eq + 1).toUtf8());
    }
}

// Lists what is on disk in the notation build takes, plus two forms of its own: "<gone>" when root
// is not a folder, and a trailing "@" for a link. An existing but empty root gives an empty list,
// which keeps it apart from a removed one.
Tree read(const QString& root)
{
    Tree out;
    if (!QFileInfo(root).isDir())
        return {QStringLiteral("<gone>")};
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString rel = base.relativeFilePath(info.filePath());
        // Asked before isDir, which looks through a link: a link to a folder would otherwise be
        // listed as a folder or be skipped.
        if (info.isSymLink()) {
            out << rel + QStringLiteral("@");
        } else if (info.isDir()) {
            // only folders that hold nothing are listed; the others show through their files
            if (QDir(info.filePath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                out << rel + QLatin1Char('/');
        } else {
            QFile f(info.filePath());
            f.open(QIODevice::ReadOnly);
            out << rel + QLatin1Char('=') + QString::fromUtf8(f.readAll());
        }
    }
    // The iterator promises no order, and the comparisons are between whole lists.
    out.sort();
    return out;
}

// Lets a row write its expected entries in any order and still match the sorted output of read.
Tree sorted(Tree t)
{
    t.sort();
    return t;
}

} // namespace

class TestMigracaoPastas : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Sets up the paths alone; neither cookies folder is made here, and the test for a missing
        // source relies on that.
        m_folders = std::make_unique<FakeKnownFolders>();
        m_source = m_folders->documents() + QStringLiteral("/cookies");
        m_target = m_folders->applicationSupport() + QStringLiteral("/cookies");
    }

    void moves_data()
    {
        QTest::addColumn<Tree>("source");
        QTest::addColumn<Tree>("target");
        QTest::addColumn<Tree>("expectedTarget");

        QTest::newRow("whole tree") << Tree{"a.txt=olá", "sub/b.bin=xyz", "sub/deep/c=1", ".hidden=h"} << Tree{}
                                    << Tree{".hidden=h", "a.txt=olá", "sub/b.bin=xyz", "sub/deep/c=1"};
        // Both files hold three bytes, so the target's copy counts as already moved: XYZ stays and
        // the source file is dropped.
        QTest::newRow("same-length twin stays") << Tree{"a=abc"} << Tree{"a=XYZ"} << Tree{"a=XYZ"};
        // Four bytes against two: the target's copy is taken as incomplete and the source's abcd
        // replaces it.
        QTest::newRow("twin of another length is replaced") << Tree{"a=abcd"} << Tree{"a=XY"} << Tree{"a=abcd"};
        QTest::newRow("empty folders are recreated") << Tree{"e/", "f/g/"} << Tree{} << Tree{"e/", "f/g/"};
        // The state after a run that stopped between two files: a is already there, b still has to
        // move, and a file known only to the target must survive.
        QTest::newRow("interrupted run resumes") << Tree{"a=1", "b=22"} << Tree{"a=1", "other=keep"}
                                                 << Tree{"a=1", "b=22", "other=keep"};
        QTest::newRow("empty source folder") << Tree{} << Tree{} << Tree{};
    }
    void moves()
    {
        QFETCH(Tree, source);
        QFETCH(Tree, target);
        QFETCH(Tree, expectedTarget);
        // build creates nothing for an empty list, so the row with an empty source needs its
        // folder made here.
        QDir().mkpath(m_source);
        build(m_source, source);
        if (!target.isEmpty())
            build(m_target, target);

        awaitTask(migrarPastaDeDados(m_target, m_source, QStringLiteral("cookies")));

        QCOMPARE(read(m_target), sorted(expectedTarget));
        // The source folder itself must go as well, not just its contents.
        QCOMPARE(read(m_source), Tree{"<gone>"});
    }

    void aTreeThatStillHoldsAFileStaysWhole()
    {
        build(m_source, {"ok=1", "stuck=2", "empty/"});
        build(m_target, {"stuck/inner=in the way"}); // a folder where the file should go
        // Registered before the run, because the warning comes during it; the test also fails if
        // the warning never arrives.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[migracao_pastas\\] não consegui mover .*/stuck \\(cookies\\): .+")));

        awaitTask(migrarPastaDeDados(m_target, m_source, QStringLiteral("cookies")));

        // The file that could move is gone from the source, but one file left behind keeps the
        // source's folders in place, even the empty one that the target has already received.
        QCOMPARE(read(m_source), (Tree{"empty/", "stuck=2"}));
        QCOMPARE(read(m_target), (Tree{"empty/", "ok=1", "stuck/inner=in the way"}));
    }

    void sameFolderDoesNothing_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("identical") << "";
        QTest::newRow("trailing separator") << "/";
        QTest::newRow("dot segment") << "/./";
    }
    void sameFolderDoesNothing()
    {
        QFETCH(QString, suffix);
        build(m_source, {"a=1", "d/"});
        // Each suffix spells the same folder differently, for example "cookies/./" for "cookies".
        // Comparing the plain strings would take them for two folders and start moving the tree
        // onto itself.
        awaitTask(migrarPastaDeDados(m_source + suffix, m_source, QStringLiteral("cookies")));
        QCOMPARE(read(m_source), (Tree{"a=1", "d/"}));
    }

    void missingSourceReturnsAndRunningTwiceIsHarmless()
    {
        awaitTask(migrarPastaDeDados(m_target, m_source, QStringLiteral("cookies")));
        QVERIFY(!QFileInfo::exists(m_target)); // nothing to move: the target is not even made

        build(m_source, {"a=1"});
        awaitTask(migrarPastaDeDados(m_target, m_source, QStringLiteral("cookies")));
        // By now the source is gone, so the second run takes the same early way out as the first
        // call above and must leave the moved file alone.
        awaitTask(migrarPastaDeDados(m_target, m_source, QStringLiteral("cookies")));
        QCOMPARE(read(m_target), Tree{"a=1"});
        QCOMPARE(read(m_source), Tree{"<gone>"});
    }

    void linksAreNeverFollowed()
    {
        const QString outside = m_folders->root() + QStringLiteral("/outside");
        build(outside, {"secret=s", "dir/inner=i"});
        build(m_source, {"a=1"});
        // Links are made after build, since the source folder has to exist to hold them.
        QVERIFY(QFile::link(outside + QStringLiteral("/secret"), m_source + QStringLiteral("/link-to-file")));
        QVERIFY(QFile::link(outside + QStringLiteral("/dir"), m_source + QStringLiteral("/link-to-dir")));

        awaitTask(migrarPastaDeDados(m_target, m_source, QStringLiteral("mídia offline")));

        // Neither link is carried over to the target, nor are the files behind them copied in.
        QCOMPARE(read(m_target), Tree{"a=1"});
        QCOMPARE(read(outside), (Tree{"dir/inner=i", "secret=s"})); // what the links point at is untouched
    }

    void aTargetThatCannotBeMadeIsLogged()
    {
        build(m_source, {"a=1"});
        // A plain file named blocked makes it impossible to create the folder blocked/media
        // beneath it.
        build(m_folders->applicationSupport(), {"blocked=file"});
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[migracao_pastas\\] falha ao migrar mídia offline\\n")));
        awaitTask(migrarPastaDeDados(m_folders->applicationSupport() + QStringLiteral("/blocked/media"), m_source,
                                          QStringLiteral("mídia offline")));
        // With no target to move into, the source must keep its file.
        QCOMPARE(read(m_source), Tree{"a=1"});
    }

private:
    std::unique_ptr<FakeKnownFolders> m_folders;
    QString m_source;
    QString m_target;
};

KOVA_TEST_GUILESS_MAIN(TestMigracaoPastas)
#include "tst_migracao_pastas.moc"
