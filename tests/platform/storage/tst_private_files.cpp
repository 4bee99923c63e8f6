/*
 * Creates real files, folders and links in a temporary folder and checks the permission bits and
 * contents that PrivateFiles leaves behind. init() replaces the root before each test and data
 * row, so short names such as "copy" do not collide. Modes are read through fileMode() and
 * compared in octal, while QFile::setPermissions takes Qt's own flags, written here in hex.
 * Refusals are expected as std::runtime_error, followed where it matters by a look at what is on
 * disk.
 */
#include "platform/storage/private_files.h"
#include "support/harness/file_mode.h"
#include "support/harness/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

class TestPrivateFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    QString path(const QString& relative) const { return m_root->filePath(relative); }

private slots:
    void init() { m_root = std::make_unique<QTemporaryDir>(); }

    void aMissingFolderIsCreatedForItsOwnerOnly()
    {
        const QString folder = path(QStringLiteral("a/b/private"));
        PrivateFiles::ensureFolder(folder);
        QCOMPARE(fileMode(folder), 0700);
        PrivateFiles::ensureFolder(folder); // again: nothing changes
        QCOMPARE(fileMode(folder), 0700);
    }

    void anOpenFolderIsClosed()
    {
        const QString folder = path(QStringLiteral("open"));
        QVERIFY(QDir().mkpath(folder));
        // Qt's permission flags hold one hex digit each for owner, current user, group and others,
        // so 0x7755 is rwx for the owner and r-x for group and others, which is mode 0755.
        // ensureFolder() must narrow that to 0700 although the folder already exists.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755)));
        PrivateFiles::ensureFolder(folder);
        QCOMPARE(fileMode(folder), 0700);
    }

    void somethingElseAtThePathIsRefused_data()
    {
        QTest::addColumn<int>("kind"); // 0 link to a folder, 1 plain file, 2 dangling link
        QTest::newRow("link to a folder") << 0;
        QTest::newRow("plain file") << 1;
        QTest::newRow("dangling link") << 2;
    }
    void somethingElseAtThePathIsRefused()
    {
        QFETCH(int, kind);
        const QString target = path(QStringLiteral("target"));
        const QString folder = path(QStringLiteral("private"));
        if (kind == 0) {
            QVERIFY(QDir().mkpath(target));
            QVERIFY(QFile::setPermissions(target, QFileDevice::Permissions(0x7755)));
            QVERIFY(QFile::link(target, folder));
        } else if (kind == 1) {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            // The target is not created in this row, so the link points at nothing. An existence
            // check that follows links would report the path as free.
            QVERIFY(QFile::link(target, folder));
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, PrivateFiles::ensureFolder(folder));
        if (kind == 0)
            QCOMPARE(fileMode(target), 0755); // the link's target is left as it was
    }

    void aNewFileIsForItsOwnerOnly()
    {
        const QString file = path(QStringLiteral("f.bin"));
        PrivateFiles::writeNewFile(file, "data");
        QCOMPARE(fileMode(file), 0600);
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), QByteArray("data"));
    }

    void anExistingFileOrLinkIsNeverReused()
    {
        const QString existing = path(QStringLiteral("existing"));
        PrivateFiles::writeNewFile(existing, "first");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, PrivateFiles::writeNewFile(existing, "second"));

        const QString link = path(QStringLiteral("link"));
        QVERIFY(QFile::link(existing, link));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, PrivateFiles::writeNewFile(link, "second"));
        // Here the destination leads back to the source itself, so opening it for truncation would
        // wipe the data being copied. The read below shows the first content still in place.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, PrivateFiles::copyToNewFile(existing, link));

        QFile in(existing);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), QByteArray("first"));
    }

    void copyMakesAPrivateCopy()
    {
        const QString source = path(QStringLiteral("source"));
        {
            QFile out(source);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(3 << 20, 'z')); // several chunks
        }
        // 0x6644 is mode 0644, readable by everyone, so the 0600 below cannot have been carried
        // over from the source.
        QVERIFY(QFile::setPermissions(source, QFileDevice::Permissions(0x6644)));
        const QString copy = path(QStringLiteral("copy"));
        PrivateFiles::copyToNewFile(source, copy);
        QCOMPARE(fileMode(copy), 0600);
        QCOMPARE(QFileInfo(copy).size(), qint64(3 << 20));
    }

    void aFailedCopyLeavesNothing()
    {
        const QString copy = path(QStringLiteral("copy"));
        // A folder exists but has no bytes to copy, unlike the missing source below, so two
        // different failures must both leave no destination behind.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, PrivateFiles::copyToNewFile(m_root->path(), copy));
        QVERIFY(!QFile::exists(copy));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, PrivateFiles::copyToNewFile(path(QStringLiteral("none")), copy));
        QVERIFY(!QFile::exists(copy));
    }
};

KOVA_TEST_GUILESS_MAIN(TestPrivateFiles)
#include "tst_private_files.moc"
