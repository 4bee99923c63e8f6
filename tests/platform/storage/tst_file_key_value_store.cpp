/*
 * Checks FileKeyValueStore, which keeps text values in one JSON file, through real files in a
 * temporary folder. Each test has a folder of its own and looks both at what the store answers and
 * at the file itself: its permissions, its bytes and its neighbours. Several tests open a second
 * store on the same path to show that the file, not the object, holds the data. Failure is
 * produced for real, by limiting how large a file this process may write.
 */
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "platform/storage/file_key_value_store.h"
#include "platform/storage/key_value_store_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

// JSON written with single quotes, for readability.
[[maybe_unused]] static QByteArray q(const char* json)
{
    // Every single quote is replaced, so the text itself cannot contain an apostrophe.
    return QByteArray(json).replace('\'', '"');
}

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // Drops the file type bits and keeps the permissions: a regular file's 0100600 becomes 0600.
    // The 0 returned on failure matches none of the modes expected here.
    return st.st_mode & 07777;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened looks the same as an empty one, so a test that compares
    // contents checks first that they are not empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Limits the size of files this process may write, so that a write really fails
// (permissions do not stop a privileged test run).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default this signal ends the process. Ignored, it lets the write beyond the limit
        // fail with an error, so it has to be set before the limit.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered; the hard limit stays, so the destructor may raise it
        // again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_saved {};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace

class TestFileKeyValueStore : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Neither level of this folder exists yet: the store has to create it on its first write,
        // and tests that plant a file create it themselves.
        m_folder = m_dir->filePath(QStringLiteral("support/kova"));
        m_file = m_folder + QStringLiteral("/secure_store.json");
    }

    void writesReadsAndDeletes()
    {
        FileKeyValueStore store(m_file);
        QCOMPARE(awaitTask(store.read("theme_mode")), std::nullopt);
        awaitTask(store.remove("theme_mode"));
        QVERIFY(!QFile::exists(m_file)); // deleting nothing writes nothing

        awaitTask(store.write("theme_mode", "dark"));
        awaitTask(store.write("last_username", "josé"));
        awaitTask(store.write("theme_mode", "light"));
        QCOMPARE(awaitTask(store.read("theme_mode")), std::optional<QString>("light"));
        QCOMPARE(awaitTask(store.read("last_username")), std::optional<QString>("josé"));

        awaitTask(store.remove("theme_mode"));
        QCOMPARE(awaitTask(store.read("theme_mode")), std::nullopt);

        // A new object on the same path can know these values only from the file.
        FileKeyValueStore reopened(m_file);
        QCOMPARE(awaitTask(reopened.read("last_username")), std::optional<QString>("josé"));
        QCOMPARE(awaitTask(reopened.read("theme_mode")), std::nullopt);
    }

    void onlyTheOwnerMayReadIt()
    {
        FileKeyValueStore store(m_file);
        awaitTask(store.write("k", "v"));
        QCOMPARE(modeOf(m_folder), mode_t(0700));
        QCOMPARE(modeOf(m_file), mode_t(0600));

        // A folder left open by someone else is closed again at the next write.
        QVERIFY(::chmod(QFile::encodeName(m_folder).constData(), 0755) == 0);
        // Both modes are loosened, so the next write has to repair the folder as well as the file.
        QVERIFY(::chmod(QFile::encodeName(m_file).constData(), 0644) == 0);
        awaitTask(store.write("k", "w"));
        QCOMPARE(modeOf(m_folder), mode_t(0700));
        QCOMPARE(modeOf(m_file), mode_t(0600));
    }

    void aFailedWriteLeavesThePreviousFileWhole()
    {
        FileKeyValueStore store(m_file);
        awaitTask(store.write("last_username", "ana"));
        const QByteArray before = contents(m_file);
        QVERIFY(!before.isEmpty());

        {
            // Leaves 8 bytes to spare: a file of 30 bytes gives a limit of 38, far below the 4096
            // characters written. The block ends the limit before the checks that follow.
            FileSizeLimit limit(before.size() + 8);
            QVERIFY_THROWS_EXCEPTION(KeyValueStoreError,
                                     awaitTask(store.write("notification_prefs_v1", QString(4096, QLatin1Char('x')))));
        }
        QCOMPARE(contents(m_file), before);
        QCOMPARE(awaitTask(store.read("last_username")), std::optional<QString>("ana"));
        // Hidden files are listed too, so a temporary file left by the failed write would show up.
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{"secure_store.json"});
    }

    void storesSharingAFileKeepEachOthersKeys()
    {
        FileKeyValueStore ui(m_file);
        FileKeyValueStore background(m_file);
        // All three writes are started before any is awaited. A store that saved just the keys it
        // knew itself would wipe out the other's.
        auto a = ui.write("a", "1");
        auto b = background.write("b", "2");
        auto c = ui.write("c", "3");
        awaitTask(std::move(a));
        awaitTask(std::move(b));
        awaitTask(std::move(c));
        QCOMPARE(awaitTask(ui.read("b")), std::optional<QString>("2"));
        QCOMPARE(awaitTask(background.read("a")), std::optional<QString>("1"));
        QCOMPARE(awaitTask(background.read("c")), std::optional<QString>("3"));
    }

    void anUnreadableFileIsKeptAside()
    {
        QVERIFY(QDir().mkpath(m_folder));
        {
            QFile f(m_file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The inner block closes the file, so the bytes are on disk before the store reads
            // them.
            f.write("{not json");
        }
        FileKeyValueStore store(m_file);
        QCOMPARE(awaitTask(store.read("k")), std::nullopt);
        awaitTask(store.write("k", "v"));
        QCOMPARE(awaitTask(store.read("k")), std::optional<QString>("v"));
        // The write must not destroy what could not be parsed: the old bytes are kept under the
        // added ".corrupt" ending.
        QCOMPARE(contents(m_file + ".corrupt"), QByteArray("{not json"));
    }

    void nonTextValuesReadAsNothing()
    {
        QVERIFY(QDir().mkpath(m_folder));
        {
            QFile f(m_file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QByteArray json = q("{'n':5,'o':{},'s':'ok'}");
            f.write(json);
        }
        FileKeyValueStore store(m_file);
        QCOMPARE(awaitTask(store.read("n")), std::nullopt);
        QCOMPARE(awaitTask(store.read("o")), std::nullopt);
        // One value of the wrong type does not spoil the file; the text beside it still reads.
        QCOMPARE(awaitTask(store.read("s")), std::optional<QString>("ok"));
    }

private:
    // Replacing it in init deletes the folder of the test before.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    QString m_file;
};

KOVA_TEST_GUILESS_MAIN(TestFileKeyValueStore)
#include "tst_file_key_value_store.moc"
