/*
 * Checks the on-disk form of the local SQLite cache and the rules for writing to it: a new file's
 * tables, upgrades from older schema versions, the move from a legacy folder, validation of write
 * objects, and the value semantics of rows. A hand-written schema table drives both sides of the
 * work: helpers build old files from it, and tests compare the resulting files with it. The
 * database opens its file lazily, so a test first prepares the file, then awaits a query to
 * trigger creation, move or upgrade. Most tests then close the cache and inspect the file through
 * a separate SQLite connection.
 */
#include "core/time/clock_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/contacts_cache.h"
#include "data/local/conversations_cache.h"
#include "data/local/database_file.h"
#include "data/local/invalid_data_exception.h"
#include "data/local/messages_cache.h"
#include "data/local/pending_outbox.h"
#include "data/local/stores/cache_write_maps.h"
#include "data/local/sync_state.h"
#include "platform/storage/known_folders_provider.h"
#include "support/harness/test_cache.h"
#include "support/harness/failure_of.h"
#include "support/harness/test_main.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sys/stat.h>

namespace {

// The schema as it must be, written out independently of the code under test:
// column, type, NOT NULL, default, schema version that added it.
struct Col {
    const char* name;
    const char* type;
    bool notNull;
    // Default as raw SQL text, or null for none. A text default keeps its own quotes ('sent'),
    // because it is pasted into CREATE TABLE and compared with the text SQLite reports back.
    const char* dflt;
    // A file of version N holds the columns whose value here is N or lower. The highest value in
    // the table, 11, is also the user_version the tests expect after an open.
    int since;
    // Adds a CHECK that limits the column to 0 and 1. SQLite has no boolean type, so the declared
    // type stays INTEGER and this flag is what tells the two kinds apart.
    bool boolean = false;
};

struct Table {
    const char* name;
    // Order matters: it is the physical column order of a newly created file, and
    // newFileHasTheSchema compares it position by position.
    QList<Col> cols;
    const char* key; // table-level primary key, or null for pending_outbox
};

// When the schema gains a column, add it here at its place in a new file, with the version that
// introduced it. Later columns may sit between older ones (is_pinned, version 9, precedes
// updated_at, version 1), although an upgrade can append them only at the end; the upgrade test
// therefore compares without order.
QList<Table> expectedSchema()
{
    return {
        {"conversations_cache",
         {{"id", "INTEGER", true, nullptr, 1},
          {"type", "TEXT", true, nullptr, 1},
          {"title", "TEXT", true, nullptr, 1},
          {"avatar_url", "TEXT", false, nullptr, 1},
          {"cover_url", "TEXT", false, nullptr, 1},
          {"last_msg_id", "INTEGER", false, nullptr, 1},
          {"last_msg_ts", "INTEGER", false, nullptr, 1},
          {"last_msg_sender", "TEXT", false, nullptr, 1},
          {"last_preview", "TEXT", false, nullptr, 1},
          {"unread_count", "INTEGER", true, "0", 1},
          {"permissions", "TEXT", false, nullptr, 1},
          {"is_pinned", "INTEGER", true, "0", 9, true},
          {"is_archived", "INTEGER", true, "0", 9, true},
          {"is_favorite", "INTEGER", true, "0", 9, true},
          {"manual_unread", "INTEGER", true, "0", 9, true},
          {"is_muted", "INTEGER", true, "0", 10, true},
          {"updated_at", "INTEGER", true, nullptr, 1}},
         "id"},
        {"messages_cache",
         {{"id", "INTEGER", true, nullptr, 1},
          {"conversation_id", "INTEGER", true, nullptr, 1},
          {"sender", "TEXT", true, nullptr, 1},
          {"receiver", "TEXT", false, nullptr, 1},
          {"reply_to_id", "INTEGER", false, nullptr, 1},
          {"reply_missing", "INTEGER", true, "0", 7, true},
          {"reply_source_conversation_id", "INTEGER", false, nullptr, 7},
          {"forwarded_from", "TEXT", false, nullptr, 1},
          {"forwarded_from_display_name", "TEXT", false, nullptr, 7},
          {"body", "TEXT", false, nullptr, 1},
          {"caption", "TEXT", false, nullptr, 7},
          {"msg_type", "TEXT", true, nullptr, 1},
          {"file_name", "TEXT", false, nullptr, 1},
          {"local_path", "TEXT", false, nullptr, 8},
          {"file_mime", "TEXT", false, nullptr, 1},
          {"file_size", "INTEGER", false, nullptr, 1},
          {"audio_duration", "INTEGER", false, nullptr, 1},
          {"is_read", "INTEGER", true, "0", 1, true},
          {"audio_played", "INTEGER", true, "0", 1, true},
          {"timestamp", "INTEGER", true, nullptr, 1},
          {"client_nonce", "TEXT", false, nullptr, 1},
          {"integration_payload", "TEXT", false, nullptr, 1},
          {"edited_from_id", "INTEGER", false, nullptr, 4},
          {"status", "TEXT", true, "'sent'", 1},
          {"my_reaction", "TEXT", false, nullptr, 5},
          {"reactions", "TEXT", false, nullptr, 5},
          {"is_favorite", "INTEGER", true, "0", 6, true},
          {"link_preview", "TEXT", false, nullptr, 11}},
         "id"},
        {"contacts_cache",
         {{"id", "INTEGER", true, nullptr, 1},
          {"owner_name", "TEXT", true, nullptr, 1},
          {"contact_name", "TEXT", true, nullptr, 1},
          {"display_name", "TEXT", false, nullptr, 3},
          {"avatar", "TEXT", false, nullptr, 3},
          {"status", "TEXT", true, nullptr, 1},
          {"request_message", "TEXT", false, nullptr, 1},
          {"notes", "TEXT", false, nullptr, 1},
          {"last_msg_ts", "INTEGER", false, nullptr, 1},
          {"unread_count", "INTEGER", true, "0", 1}},
         "id"},
        {"pending_outbox",
         {{"row_id", "INTEGER", true, nullptr, 1},
          {"client_nonce", "TEXT", true, nullptr, 1},
          {"conversation_id", "INTEGER", true, nullptr, 1},
          {"msg_type", "TEXT", true, nullptr, 1},
          {"body", "TEXT", false, nullptr, 1},
          {"file_path", "TEXT", false, nullptr, 1},
          {"file_mime", "TEXT", false, nullptr, 1},
          {"file_size", "INTEGER", false, nullptr, 1},
          {"audio_duration", "INTEGER", false, nullptr, 1},
          {"reply_to_id", "INTEGER", false, nullptr, 1},
          {"created_at", "INTEGER", true, nullptr, 1},
          {"attempts", "INTEGER", true, "0", 1},
          {"last_error", "TEXT", false, nullptr, 1}},
         nullptr},
        {"sync_state",
         {{"key", "TEXT", true, nullptr, 1},
          {"last_sync_ts", "INTEGER", false, nullptr, 1},
          {"last_ws_seq", "INTEGER", false, nullptr, 1},
          {"last_full_sync_ts", "INTEGER", false, nullptr, 2},
          {"oldest_synced_msg_id", "INTEGER", false, nullptr, 2}},
         "key"},
    };
}

// Builds one column definition, for example "is_pinned" INTEGER NOT NULL DEFAULT 0 CHECK
// ("is_pinned" IN (0, 1)). The result is used in CREATE TABLE and is also searched for verbatim in
// the schema text of a new file, so spacing, quoting and the order of the clauses all count.
QString columnSql(const Col& c)
{
    QString sql = QStringLiteral("\"%1\" %2 %3").arg(QLatin1String(c.name), QLatin1String(c.type),
                                                     c.notNull ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"));
    // The default goes in unquoted. Quoting it here would turn the number 0 into a text value and
    // double the quotes of 'sent'.
    if (c.dflt)
        sql += QStringLiteral(" DEFAULT ") + QLatin1String(c.dflt);
    if (c.boolean)
        sql += QStringLiteral(" CHECK (\"%1\" IN (0, 1))").arg(QLatin1String(c.name));
    return sql;
}

/// Writes a file as a release of schema version `version` left it.
void writeOldFile(const QString& path, int version, const QSet<QString>& extraMessageColumns = {})
{
    // SQLite creates a missing file but not a missing folder, so the parent folder has to exist by
    // now.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const Table& t : expectedSchema()) {
        QStringList parts;
        for (const Col& c : t.cols) {
            // The table name is part of the test because column names repeat across tables:
            // is_favorite is in both conversations_cache and messages_cache, and an extra must not
            // leak into the first.
            const bool extra = QLatin1String(t.name) == QLatin1String("messages_cache") && extraMessageColumns.contains(QLatin1String(c.name));
            // With version 6, caption (added in 7) is left out unless the caller names it as an
            // extra, while edited_from_id (added in 4) is written.
            if (c.since > version && !extra)
                continue;
            // SQLite accepts AUTOINCREMENT only inside the column definition of an INTEGER PRIMARY
            // KEY, so this one table cannot declare its key at table level like the others.
            if (!t.key && QLatin1String(c.name) == QLatin1String("row_id"))
                parts << QStringLiteral("\"row_id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT");
            else
                parts << columnSql(c);
        }
        if (t.key)
            parts << QStringLiteral("PRIMARY KEY (\"%1\")").arg(QLatin1String(t.key));
        // Tables are the only objects made here. The missing history index is deliberate input for
        // missingIndexIsCreatedWhateverTheVersion, which first asserts that there is none.
        db.exec(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(QLatin1String(t.name), parts.join(QStringLiteral(", "))).toStdString());
    }
    // These rows name version 1 columns only, so the same statements work for whichever version is
    // being written. Columns added later are nullable or have a default, which lets the inserts
    // omit them. The tests look for these exact values after an upgrade or a move.
    db.exec("INSERT INTO conversations_cache (id, type, title, updated_at, last_msg_ts) VALUES (7, 'group', 'Equipe', 5, 4)");
    db.exec("INSERT INTO messages_cache (id, conversation_id, sender, msg_type, timestamp, body, status) "
            "VALUES (1, 7, 'ana', 'text', 1000, 'olá', 'delivered')");
    db.exec("INSERT INTO contacts_cache (id, owner_name, contact_name, status) VALUES (3, 'eu', 'bia', 'accepted')");
    db.exec("INSERT INTO sync_state (key, last_sync_ts, last_ws_seq) VALUES ('global', 11, 42)");
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version).toStdString());
}

struct ColumnInfo {
    QString name;
    QString type;
    bool notNull;
    QString dflt;
    int pk;
    bool operator==(const ColumnInfo&) const = default;
};

QList<ColumnInfo> tableInfo(SQLite::Database& db, const char* table)
{
    // "notnull" is quoted because NOTNULL is an operator keyword in SQLite.
    SQLite::Statement st(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
    st.bind(1, table);
    QList<ColumnInfo> out;
    while (st.executeStep()) {
        // The default is SQL text, so a text default arrives with its quotes, as in the expected
        // schema. The key column holds the 1-based position within the primary key, or 0 for a
        // column outside it.
        out.append({QString::fromUtf8(st.getColumn(0).getText()), QString::fromUtf8(st.getColumn(1).getText()),
                    st.getColumn(2).getInt() != 0,
                    st.getColumn(3).isNull() ? QString() : QString::fromUtf8(st.getColumn(3).getText()),
                    st.getColumn(4).getInt()});
    }
    return out;
}

int pragmaInt(const QString& path, const char* pragma)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement st(db, std::string("PRAGMA ") + pragma);
    st.executeStep();
    return st.getColumn(0).getInt();
}

// Names the schema objects of one type in the order they were created, which is why callers can
// compare with an ordered list.
QStringList objects(const QString& path, const char* type)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    // The filter drops SQLite's own objects: the sqlite_sequence table that AUTOINCREMENT brings,
    // and the automatic index behind the text primary key of sync_state.
    SQLite::Statement st(db, "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
    st.bind(1, type);
    QStringList names;
    while (st.executeStep())
        names << QString::fromUtf8(st.getColumn(0).getText());
    return names;
}

QString schemaText(const QString& path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement st(db, "SELECT group_concat(sql, ';') FROM sqlite_master");
    st.executeStep();
    return QString::fromUtf8(st.getColumn(0).getText());
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the rows for
// the slot of the same name. The class has no fields: every test builds its own fixtures, so tests
// can run alone or in another order.
class TestCacheSchema : public QObject {
    Q_OBJECT

private slots:
    void newFileHasTheSchema();
    void upgradesEveryOlderVersion_data();
    void upgradesEveryOlderVersion();
    void upgradeSkipsColumnsThatExist();
    void currentVersionRunsNoStatement();
    void missingIndexIsCreatedWhateverTheVersion_data();
    void missingIndexIsCreatedWhateverTheVersion();
    void higherVersionIsSetWithoutDdl();
    void failedUpgradeLeavesNothingApplied();
    void openFailureIsKept();
    void nothingHappensBeforeTheFirstStatement();
    void legacyFileMovesWithItsJournal();
    void supportFileWinsOverLegacy();
    void refusedRenameCopiesAndDeletes();
    void failedMoveOpensWhereTheDatabaseIs();
    void platformWithoutLegacyFolderLeavesDocumentsAlone();
    void providerBuildsOneDatabase();
    void writeObjectsAreValidated();
    void quickCheckPassesExactlyTheValidWrites();
    void absentAndNullMembersDiffer();
    void rowsCompareByValue();
    void rowTextAndJsonForms();
    void booleanColumnReadsNonZeroAsTrue();
};

void TestCacheSchema::newFileHasTheSchema()
{
    TestCache cache;
    // Constructing the cache must not touch the disk; the query on the next line is what creates
    // the file.
    QVERIFY(!QFile::exists(cache.path()));
    awaitTask(cache.db->getSyncState());
    // Closing first means the separate connections below look at a file that the cache no longer
    // holds open.
    cache.db->close();

    QVERIFY(QFile::exists(cache.path()));
    // Qt reports the rights of the current user in addition to those of the owner, so the User
    // bits are masked out. What remains must be owner read and write, with nothing for group or
    // others.
    QCOMPARE(QFileInfo(cache.path()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    struct stat st {};
    // The raw mode is read as well, so the check does not depend on how Qt translates permissions.
    // The mask 0777 drops the file type bits and leaves 0600.
    QCOMPARE(::stat(cache.path().toLocal8Bit().constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);

    QCOMPARE(objects(cache.path(), "table"),
             QStringList({"conversations_cache", "messages_cache", "contacts_cache", "pending_outbox", "sync_state"}));
    QCOMPARE(objects(cache.path(), "index"), QStringList({"messages_cache_conversation_page"}));
    QCOMPARE(objects(cache.path(), "view"), QStringList());
    QCOMPARE(objects(cache.path(), "trigger"), QStringList());
    QCOMPARE(pragmaInt(cache.path(), "user_version"), 11);

    SQLite::Database db(cache.path().toStdString(), SQLite::OPEN_READONLY);
    {
        // WAL mode is recorded in the database file, so a fresh connection sees it even though the
        // cache that set it is closed.
        SQLite::Statement mode(db, "PRAGMA journal_mode");
        mode.executeStep();
        QCOMPARE(QString::fromUtf8(mode.getColumn(0).getText()), QStringLiteral("wal"));
    }
    const QString sql = schemaText(cache.path());
    for (const Table& t : expectedSchema()) {
        QList<ColumnInfo> expected;
        for (const Col& c : t.cols) {
            const bool key = t.key ? QLatin1String(c.name) == QLatin1String(t.key) : QLatin1String(c.name) == QLatin1String("row_id");
            expected.append({QLatin1String(c.name), QLatin1String(c.type), c.notNull, c.dflt ? QLatin1String(c.dflt) : QString(),
                             key ? 1 : 0});
            // Every boolean, and only a boolean, carries its check.
            const QString check = QStringLiteral("CHECK (\"%1\" IN (0, 1))").arg(QLatin1String(c.name));
            // A substring search over all tables: it proves that the definition occurs somewhere,
            // while the tableInfo comparison below ties name, type and default to this table.
            QCOMPARE(sql.contains(columnSql(c)), true);
            // The search above would also accept a plain column followed by a CHECK, because its
            // definition is a prefix of the longer one. This rules that out. It works across
            // tables because a name that is boolean in one table is not plain in another.
            if (!c.boolean)
                QVERIFY2(!sql.contains(check), c.name);
        }
        QCOMPARE(tableInfo(db, t.name), expected);
    }
    // columnSql covers just the start of this definition, so the inline key is checked apart. The
    // count of 1 below then confirms that no other table uses AUTOINCREMENT.
    QVERIFY(sql.contains(QStringLiteral("\"row_id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT")));
    QVERIFY(sql.contains(QStringLiteral("PRIMARY KEY (\"key\")")));
    QCOMPARE(sql.count(QStringLiteral("AUTOINCREMENT")), 1);
    QVERIFY(!sql.contains(QStringLiteral("UNIQUE")));
    QVERIFY(!sql.contains(QStringLiteral("REFERENCES")));

    // The checks hold: a boolean column refuses 2.
    QVERIFY(!failureOf([&] {
                 SQLite::Database rw(cache.path().toStdString(), SQLite::OPEN_READWRITE);
                 // All required columns have valid values, so the 2 in is_muted is the one thing
                 // that can make the insert fail.
                 rw.exec("INSERT INTO conversations_cache (id, type, title, updated_at, is_muted) VALUES (1, 'dm', 'x', 0, 2)");
             }).isEmpty());
}

// Covers each version below the current 11. When the schema version rises, this upper bound has to
// rise with it, as do the literal 11s in this file.
void TestCacheSchema::upgradesEveryOlderVersion_data()
{
    QTest::addColumn<int>("version");
    for (int v = 1; v <= 10; ++v)
        QTest::addRow("v%d", v) << v;
}

// Writes a file of the given version, lets the first query upgrade it, then checks two things:
// that the old rows survived with usable values for the new columns, and that the column
// definitions equal those of a new file.
void TestCacheSchema::upgradesEveryOlderVersion()
{
    QFETCH(int, version);
    TestCache cache;
    writeOldFile(cache.path(), version);

    // This first query opens the file and so runs the whole upgrade; the checks that follow read
    // the already upgraded database.
    const auto message = awaitTask(cache.db->messageById(1));
    QVERIFY(message);
    QCOMPARE(message->body, std::optional<QString>(QStringLiteral("olá")));
    QCOMPARE(message->status, QStringLiteral("delivered"));
    QCOMPARE(message->timestamp, qint64(1000));
    // For a version 5 file this value comes from the default of the column added in step 6, since
    // the stored row predates it. The nullable additions, such as linkPreview, must read as
    // absent.
    QCOMPARE(message->isFavorite, false);
    QCOMPARE(message->replyMissing, false);
    QVERIFY(!message->linkPreview);
    QVERIFY(!message->myReaction);
    const auto conversation = awaitTask(cache.db->conversationById(7));
    QVERIFY(conversation);
    QCOMPARE(conversation->title, QStringLiteral("Equipe"));
    QCOMPARE(conversation->isPinned || conversation->isArchived || conversation->isFavorite || conversation->manualUnread ||
                 conversation->isMuted,
             false);
    QCOMPARE(awaitTask(cache.db->contactNames()), QStringList({"bia"}));
    const auto sync = awaitTask(cache.db->getSyncState());
    QVERIFY(sync);
    QCOMPARE(sync->lastWsSeq, std::optional<qint64>(42));
    // The old row never set this version 2 column, so it must stay empty and not turn into 0,
    // which would read as a real timestamp.
    QVERIFY(!sync->lastFullSyncTs);
    cache.db->close();

    QCOMPARE(pragmaInt(cache.path(), "user_version"), 11);
    // The upgraded file has every column of a new one, with the same definitions; only
    // the physical order may differ (upgrades append).
    SQLite::Database db(cache.path().toStdString(), SQLite::OPEN_READONLY);
    for (const Table& t : expectedSchema()) {
        // Each column becomes a text such as is_muted|INTEGER|1|0, and the two sets are compared.
        // A missing column, an extra one or a changed definition makes them differ; position does
        // not.
        QSet<QString> expected;
        for (const Col& c : t.cols)
            expected.insert(QLatin1String(c.name) + QLatin1Char('|') + QLatin1String(c.type) + QLatin1Char('|') +
                            QString::number(c.notNull) + QLatin1Char('|') + QLatin1String(c.dflt ? c.dflt : ""));
        QSet<QString> actual;
        for (const ColumnInfo& c : tableInfo(db, t.name))
            actual.insert(c.name + QLatin1Char('|') + c.type + QLatin1Char('|') + QString::number(c.notNull) +
                          QLatin1Char('|') + c.dflt);
        QCOMPARE(actual, expected);
    }
    QVERIFY(schemaText(cache.path()).contains(QStringLiteral("CHECK (\"is_muted\" IN (0, 1))")));
    // writeOldFile made no index, so this one was created during the open.
    QCOMPARE(objects(cache.path(), "index"), QStringList({"messages_cache_conversation_page"}));
}

// Adding a column that is already there is an error in SQLite, so each step has to look at the
// existing columns and not trust the version number alone.
void TestCacheSchema::upgradeSkipsColumnsThatExist()
{
    // A version-6 file that already has two of the step-7 columns, and a version-3 file
    // whose step-4 column is already there (as a half-applied upgrade would leave it).
    TestCache cache;
    writeOldFile(cache.path(), 6, {"caption", "reply_missing"});
    awaitTask(cache.db->messageById(1));
    cache.db->close();
    SQLite::Database db(cache.path().toStdString(), SQLite::OPEN_READONLY);
    QStringList names;
    for (const ColumnInfo& c : tableInfo(db, "messages_cache"))
        names << c.name;
    // The last four columns are those the upgrade appended: the two of step 7 that were missing,
    // then local_path from step 8 and link_preview from step 11. Steps 9 and 10 touch
    // conversations_cache. The extras are not in the tail, because they were part of the file from
    // the start.
    QCOMPARE(names.mid(names.size() - 4),
             QStringList({"forwarded_from_display_name", "reply_source_conversation_id", "local_path", "link_preview"}));
    QCOMPARE(names.count(QStringLiteral("caption")), 1);

    TestCache three;
    // Here the very first step that is due, 4, finds its column in place. The upgrade must carry
    // on through the remaining steps and still reach 11.
    writeOldFile(three.path(), 3, {"edited_from_id"});
    QVERIFY(awaitTask(three.db->messageById(1)));
    three.db->close();
    QCOMPARE(pragmaInt(three.path(), "user_version"), 11);
}

// Opens a current file a second time and shows that its schema is left alone. SQLite raises
// schema_version whenever the schema changes, so an equal number means no DDL ran, even DDL that
// would restore the same text.
void TestCacheSchema::currentVersionRunsNoStatement()
{
    TestCache cache;
    awaitTask(cache.db->getSyncState());
    cache.db->close();
    const int cookie = pragmaInt(cache.path(), "schema_version");
    const QString before = schemaText(cache.path());

    auto again = cache.open();
    awaitTask(again->getSyncState());
    again->close();
    QCOMPARE(pragmaInt(cache.path(), "schema_version"), cookie);
    QCOMPARE(schemaText(cache.path()), before);
    QCOMPARE(pragmaInt(cache.path(), "user_version"), 11);
}

// Version 11 has no upgrade step due and 12 is above the current one, so in neither case can the
// index come from a step; it has to be ensured on its own.
void TestCacheSchema::missingIndexIsCreatedWhateverTheVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("current version") << 11;
    QTest::newRow("newer version") << 12;
}

void TestCacheSchema::missingIndexIsCreatedWhateverTheVersion()
{
    // A file that reached the version without the history index (the tables of that
    // version and nothing else): every page read would scan and sort the whole table.
    QFETCH(int, version);
    TestCache cache;
    writeOldFile(cache.path(), version);
    // Guards the premise of the test: if writeOldFile ever created the index, the checks below
    // would pass without proving anything.
    QVERIFY(objects(cache.path(), "index").isEmpty());

    const auto message = awaitTask(cache.db->messageById(1));
    QVERIFY(message);
    QCOMPARE(message->body, std::optional<QString>(QStringLiteral("olá")));
    // The file holds one message of conversation 7, so a page of up to 50 has one row.
    QCOMPARE(awaitTask(cache.db->messagesPage(7, 50)).size(), 1);
    cache.db->close();
    QCOMPARE(objects(cache.path(), "index"), QStringList({"messages_cache_conversation_page"}));
    // The version 12 row ends at 11 as well: the open writes its own version even when the file
    // carries a higher one.
    QCOMPARE(pragmaInt(cache.path(), "user_version"), 11);

    // A page of a conversation is read through the index, without sorting the table.
    SQLite::Database db(cache.path().toStdString(), SQLite::OPEN_READONLY);
    // The index must match both the filter and the order. With conversation_id fixed, SQLite can
    // then walk it by timestamp and id and stop after 50 rows.
    SQLite::Statement plan(db, "EXPLAIN QUERY PLAN SELECT * FROM messages_cache WHERE conversation_id = 7 "
                               "ORDER BY timestamp DESC, id DESC LIMIT 50");
    QStringList steps;
    // Column 3 of a query plan row is the readable detail. A plan that sorts contains a step that
    // uses a TEMP B-TREE for ORDER BY, which is what the second check looks for.
    while (plan.executeStep())
        steps << QString::fromUtf8(plan.getColumn(3).getText());
    QVERIFY2(steps.join(' ').contains(QStringLiteral("USING INDEX messages_cache_conversation_page")), qPrintable(steps.join(';')));
    QVERIFY2(!steps.join(' ').contains(QStringLiteral("TEMP B-TREE")), qPrintable(steps.join(';')));

    // The next open finds it and changes nothing.
    const int cookie = pragmaInt(cache.path(), "schema_version");
    // The cookie was read after the index existed, so creating it again in this open would raise
    // the number.
    auto again = cache.open();
    awaitTask(again->getSyncState());
    again->close();
    QCOMPARE(pragmaInt(cache.path(), "schema_version"), cookie);
}

// A file marked with a higher version opens normally and is marked 11 again, with its tables and
// index unchanged.
void TestCacheSchema::higherVersionIsSetWithoutDdl()
{
    TestCache cache;
    awaitTask(cache.db->getSyncState());
    cache.db->close();
    {
        SQLite::Database db(cache.path().toStdString(), SQLite::OPEN_READWRITE);
        // Stands in for a newer release. Writing user_version does not count as a schema change,
        // so it leaves schema_version alone, and the later write back to 11 does too.
        db.exec("PRAGMA user_version = 12");
    }
    const int cookie = pragmaInt(cache.path(), "schema_version");
    const QString before = schemaText(cache.path());

    auto again = cache.open();
    awaitTask(again->getSyncState());
    again->close();
    QCOMPARE(pragmaInt(cache.path(), "user_version"), 11);
    QCOMPARE(pragmaInt(cache.path(), "schema_version"), cookie);
    QCOMPARE(schemaText(cache.path()), before);
}

// Proves that an upgrade is all or nothing. A file left with some steps applied but the old
// version number would hold a mix that matches no version.
void TestCacheSchema::failedUpgradeLeavesNothingApplied()
{
    // A version-1 file that lost its conversations table: the upgrade adds the columns of
    // steps 2 to 8 and then fails at step 9.
    TestCache cache;
    writeOldFile(cache.path(), 1);
    {
        SQLite::Database db(cache.path().toStdString(), SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE conversations_cache");
    }
    const QString before = schemaText(cache.path());

    // The open has no result of its own to check, so the failure of the upgrade surfaces in the
    // first query, although that query does not concern the missing table.
    QVERIFY(failureOf([&] { (void)awaitTask(cache.db->messageById(1)); }).contains(QStringLiteral("no such table")));
    cache.db->close();

    // Both the columns already added by steps 2 to 8 and the version number must be rolled back,
    // so the file looks as it did before the open.
    QCOMPARE(pragmaInt(cache.path(), "user_version"), 1);
    QCOMPARE(schemaText(cache.path()), before);

    // Once the table is back, the next open runs the whole upgrade.
    {
        SQLite::Database db(cache.path().toStdString(), SQLite::OPEN_READWRITE);
        // A minimal table is enough: steps 9 and 10 add their columns to whatever is there, and
        // the checks below read nothing else from it.
        db.exec("CREATE TABLE \"conversations_cache\" (\"id\" INTEGER NOT NULL, \"type\" TEXT NOT NULL, \"title\" TEXT NOT NULL, "
                "\"updated_at\" INTEGER NOT NULL, PRIMARY KEY (\"id\"))");
    }
    // A fresh instance is needed: the first one is closed, and a failed open is not retried by the
    // same object.
    auto again = cache.open();
    const auto message = awaitTask(again->messageById(1));
    QVERIFY(message);
    QCOMPARE(message->body, std::optional<QString>(QStringLiteral("olá")));
    // is_muted belongs to step 10, after the step that failed before, so its presence shows that
    // the run went past that point.
    QCOMPARE(awaitTask(again->_existingColumns(QStringLiteral("conversations_cache"))).contains(QStringLiteral("is_muted")), true);
    again->close();
    QCOMPARE(pragmaInt(cache.path(), "user_version"), 11);
}

// A failed open must give the same error to every later caller, reads and writes alike, until
// close replaces it with the closed error.
void TestCacheSchema::openFailureIsKept()
{
    TestCache cache;
    // The support folder cannot be created: a file stands where its parent should be.
    auto folders = std::make_shared<FakeKnownFolders>();
    QFile blocker(QDir(folders->root()).filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct BlockedFolders : KnownFolders {
        QString base;
        // The path runs through a regular file, so creating the folder fails whatever the rights
        // of the user. Permission bits would not stop a test that runs as root.
        QString applicationSupport() const override { return base + QStringLiteral("/blocker/support"); }
        QString documents() const override { return base; }
        QString temporary() const override { return base; }
        std::optional<QString> legacyDataFolder() const override { return std::nullopt; }
    };
    auto blocked = std::make_shared<BlockedFolders>();
    blocked->base = folders->root();
    // Building the database succeeds even with unusable folders, because nothing is opened yet;
    // the error waits for the first task.
    auto db = abrirBancoDoApp(blocked, cache.clock);
    const QString first = failureOf([&] { awaitTask(db->getSyncState()); });
    QVERIFY(!first.isEmpty());
    // The write is valid or not is beside the point here: the failed open has to be reported
    // before the write is looked at, with the very same text.
    QCOMPARE(failureOf([&] { awaitTask(db->insertMessage(CacheWriteMaps::message({{"id", 1}}))); }), first);

    db->close();
    // After close the state of the object is what counts, so the message changes from the open
    // failure to the closed one.
    QVERIFY(failureOf([&] { awaitTask(db->getSyncState()); }).contains(QStringLiteral("closed")));
}

// Creating the database object, and calls that can be answered without SQL, must leave the disk
// untouched.
void TestCacheSchema::nothingHappensBeforeTheFirstStatement()
{
    TestCache cache;
    auto watchless = cache.open();
    QVERIFY(!QFile::exists(cache.path()));
    // An empty id list needs no statement at all, so it does not open the file either.
    QCOMPARE(awaitTask(watchless->messagesByIds({})).size(), 0);
    QVERIFY(!QFile::exists(cache.path()));
}

// In WAL mode recent commits live in the -wal file beside the database. Moving the database
// without it would silently lose them, which message 2 is there to detect.
void TestCacheSchema::legacyFileMovesWithItsJournal()
{
    TestCache cache;
    // The legacy folder has to be set before the first query, because the move takes place as part
    // of the open.
    cache.folders->m_legacy = cache.folders->documents();
    const QString legacy = QDir(cache.folders->documents()).filePath(QStringLiteral("tembrix_chat.db"));
    {
        // A database whose latest rows are still in its WAL journal: copy it while it is open.
        QTemporaryDir scratch;
        const QString live = scratch.filePath(QStringLiteral("live.db"));
        SQLite::Database db(live.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("PRAGMA journal_mode = WAL");
        // Automatic checkpoints would copy the journal into the main file. Turning them off for
        // this connection keeps the row inserted below in the -wal file.
        db.exec("PRAGMA wal_autocheckpoint = 0");
        // This helper uses a second connection. Since db is still open, closing that connection is
        // not the last close, so SQLite does not checkpoint and remove the journal.
        writeOldFile(live, 11); // already current
        db.exec("INSERT INTO messages_cache (id, conversation_id, sender, msg_type, timestamp) VALUES (2, 7, 'bia', 'text', 5)");
        // Both copies are made while db is open. Leaving the block closes the last connection,
        // which would fold the journal into the main file and delete it.
        QVERIFY(QFile::copy(live, legacy));
        QVERIFY(QFile::copy(live + QStringLiteral("-wal"), legacy + QStringLiteral("-wal")));
    }
    // The -shm file is an index over the WAL that SQLite rebuilds when needed, so the legacy copy
    // is complete without it.
    QVERIFY(!QFile::exists(legacy + QStringLiteral("-shm")));

    // Message 2 can be read only if the journal arrived with the database; message 1 comes from
    // the same file and shows that the older rows came too.
    QVERIFY(awaitTask(cache.db->messageById(2)));
    QVERIFY(awaitTask(cache.db->messageById(1)));
    cache.db->close();
    QVERIFY(QFile::exists(cache.path()));
    QVERIFY(!QFile::exists(legacy));
    QVERIFY(!QFile::exists(legacy + QStringLiteral("-wal")));
}

// With a database in both folders, the one in the support folder opens and the legacy one is left
// alone, neither merged nor deleted.
void TestCacheSchema::supportFileWinsOverLegacy()
{
    TestCache cache;
    cache.folders->m_legacy = cache.folders->documents();
    const QString legacy = QDir(cache.folders->documents()).filePath(QStringLiteral("tembrix_chat.db"));
    writeOldFile(legacy, 11);
    writeOldFile(cache.path(), 11);
    {
        SQLite::Database db(cache.path().toStdString(), SQLite::OPEN_READWRITE);
        // Makes the two files distinguishable: message 1 now exists in the legacy file alone, so
        // finding it later would mean that the wrong file was opened or copied over.
        db.exec("DELETE FROM messages_cache");
    }
    // Taken before the cache opens, so the comparison at the end catches any write to the legacy
    // file, not just its removal.
    const QByteArray legacyBytes = [&] {
        QFile f(legacy);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QVERIFY(!awaitTask(cache.db->messageById(1)));
    cache.db->close();
    QFile f(legacy);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), legacyBytes);
}

void TestCacheSchema::refusedRenameCopiesAndDeletes()
{
    // A rename across file systems is refused; the move copies and deletes instead.
    QTemporaryDir other(QStringLiteral("/dev/shm/kova-cache-XXXXXX"));
    TestCache cache;
    // Comparing devices matters because the two folders may share a file system, or the first may
    // not exist. A plain rename would then succeed, or nothing could be moved, and the copy path
    // would go untested.
    if (!other.isValid() || QStorageInfo(other.path()).device() == QStorageInfo(cache.folders->root()).device())
        QSKIP("no second file system to move across");
    const QString legacy = other.filePath(QStringLiteral("tembrix_chat.db"));
    writeOldFile(legacy, 11);
    // An empty file is enough to show that the rollback journal travels too, and as it holds
    // nothing to roll back it does not disturb the open at the end.
    QFile journal(legacy + QStringLiteral("-journal"));
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.close();

    // Called directly because the legacy folder here is not one of the cache's own folders. The
    // return value is the path the caller should open, which after a successful move is the new
    // one.
    const QString opened = DatabaseFile::migrarBancoParaSuporte(legacy, cache.folders->applicationSupport());
    QCOMPARE(opened, cache.path());
    QVERIFY(QFile::exists(cache.path()));
    QVERIFY(QFile::exists(cache.path() + QStringLiteral("-journal")));
    QVERIFY(!QFile::exists(legacy));
    QVERIFY(!QFile::exists(legacy + QStringLiteral("-journal")));
    // The cache finds the moved file at its usual path and reads the old row, so the copy is a
    // working database and not merely a file of the right name.
    QVERIFY(awaitTask(cache.db->messageById(1)));
}

void TestCacheSchema::failedMoveOpensWhereTheDatabaseIs()
{
    // The database file moves, then its journal cannot (a folder blocks its name): the
    // database opens in the support folder, the journal stays behind.
    TestCache cache;
    const QString legacy = QDir(cache.folders->documents()).filePath(QStringLiteral("tembrix_chat.db"));
    writeOldFile(legacy, 11);
    QFile wal(legacy + QStringLiteral("-wal"));
    QVERIFY(wal.open(QIODevice::WriteOnly));
    wal.close();
    // Creates the support folder and, in it, a folder with the name the journal would take. The
    // database file can therefore move while its -wal file cannot.
    QVERIFY(QDir().mkpath(cache.path() + QStringLiteral("-wal")));
    // The returned path must follow the database file, not the outcome of the whole move.
    // Returning the legacy path here would make the caller open a name where no database is left.
    QCOMPARE(DatabaseFile::migrarBancoParaSuporte(legacy, cache.folders->applicationSupport()), cache.path());
    QVERIFY(QFile::exists(cache.path()));
    QVERIFY(QFile::exists(legacy + QStringLiteral("-wal")));

    // Nothing can be moved (the support folder cannot be created): the legacy file opens.
    TestCache second;
    const QString legacy2 = QDir(second.folders->documents()).filePath(QStringLiteral("tembrix_chat.db"));
    writeOldFile(legacy2, 11);
    QFile blocker(QDir(second.folders->root()).filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The target lies below a regular file, so the folder cannot be made. The result is then the
    // legacy path itself, still holding the database, and the app keeps its data.
    QCOMPARE(DatabaseFile::migrarBancoParaSuporte(legacy2, blocker.fileName() + QStringLiteral("/support")), legacy2);
    QVERIFY(QFile::exists(legacy2));
}

// A file of the right name in the documents folder is not adopted when the platform reports no
// legacy folder.
void TestCacheSchema::platformWithoutLegacyFolderLeavesDocumentsAlone()
{
    TestCache cache; // no legacy folder, as on Linux
    const QString unrelated = QDir(cache.folders->documents()).filePath(QStringLiteral("tembrix_chat.db"));
    writeOldFile(unrelated, 11);
    // The file in documents does contain message 1, so its absence here shows that a new, empty
    // database was created instead.
    QVERIFY(!awaitTask(cache.db->messageById(1)));
    QVERIFY(QFile::exists(unrelated));
    // Asks the real implementation, not the fake, so this line holds only on a platform without a
    // legacy folder.
    QVERIFY(!StandardKnownFolders().legacyDataFolder());
}

void TestCacheSchema::providerBuildsOneDatabase()
{
    auto folders = std::make_shared<FakeKnownFolders>();
    ProviderContainer container;
    // Both overrides go in before the first read, since the provider builds the database once from
    // what it finds then and keeps it.
    container.overrideWithValue<KnownFolders>(knownFoldersProvider, folders);
    container.overrideWithValue<Clock>(clockProvider, std::make_shared<FakeClock>());
    auto db = container.read(appDatabaseProvider);
    QCOMPARE(container.read(appDatabaseProvider).get(), db.get());
    // Forces the open, so that the container has a live file to close below and the last check has
    // a file to find.
    awaitTask(db->upsertSyncState(5));
    container.disposeAll();
    // The shared pointer held here keeps the object alive after the container is gone. A late
    // caller therefore gets the closed error and not a dangling object.
    QVERIFY(failureOf([&] { awaitTask(db->getSyncState()); }).contains(QStringLiteral("closed")));
    QVERIFY(QFile::exists(QDir(folders->applicationSupport()).filePath(QStringLiteral("tembrix_chat.db"))));
}

// Write objects are checked before SQL runs: an insert must name the required columns, while an
// update may leave them out, and neither may put null into a column that refuses it.
void TestCacheSchema::writeObjectsAreValidated()
{
    TestCache cache;
    MessagesCacheCompanion noSender;
    noSender.id = 1;
    noSender.conversationId = 7;
    noSender.msgType = QStringLiteral("text");
    noSender.timestamp = 5;
    // The list names exactly one problem, which also shows that status may be left out because the
    // column has a default. Messages use the member name of the write object.
    QCOMPARE(MessagesCache::instance().validateIntegrity(noSender, true), QStringList({"sender: a required value is missing"}));
    const QString error = failureOf([&] {
        // The same problem found inside a transaction must reach the caller as a failure, and the
        // next check confirms that no row was stored.
        awaitTask(cache.db->transaction([noSender](CacheOperations& ops) { ops.insert(noSender); }));
    });
    QVERIFY2(error.contains(QStringLiteral("sender")), qPrintable(error));
    QVERIFY(!awaitTask(cache.db->messageById(1)));

    // Without status, a new row takes the column default.
    auto ok = MessagesCacheCompanion::insert(7, QStringLiteral("ana"), QStringLiteral("text"), 5);
    ok.id = 1;
    awaitTask(cache.db->transaction([ok](CacheOperations& ops) { ops.insert(ok); }));
    QCOMPARE(awaitTask(cache.db->messageById(1))->status, QStringLiteral("sent"));

    // An update with status present and null fails and changes nothing.
    MessagesCacheCompanion nullStatus;
    nullStatus.id = 1;
    // Assigning nullptr marks the column as present with null, which is different from leaving it
    // unset. An unset status would keep the stored value and the update would pass.
    nullStatus.status = nullptr;
    nullStatus.body = QStringLiteral("x");
    QVERIFY(failureOf([&] { awaitTask(cache.db->transaction([nullStatus](CacheOperations& ops) { ops.update(nullStatus); })); })
                .contains(QStringLiteral("status: null")));
    // The body in the same update was valid, so its absence shows that the update is refused as a
    // whole, not column by column.
    QVERIFY(!awaitTask(cache.db->messageById(1))->body);

    // Several problems are all named.
    ConversationsCacheCompanion conversation;
    conversation.title = nullptr;
    // The null value is listed before the missing ones, although type comes before title in the
    // table. The id is not demanded, since SQLite assigns one when an INTEGER primary key is
    // omitted.
    QCOMPARE(ConversationsCache::instance().validateIntegrity(conversation, true),
             QStringList({"title: null in a column that does not accept null", "type: a required value is missing",
                          "updatedAt: a required value is missing"}));
    // The same object checked as an update: columns left out are simply kept, so the null title is
    // the one problem left.
    QCOMPARE(ConversationsCache::instance().validateIntegrity(conversation, false),
             QStringList({"title: null in a column that does not accept null"}));
    QCOMPARE(ContactsCache::instance().validateIntegrity(ContactsCacheCompanion(), true),
             QStringList({"ownerName: a required value is missing", "contactName: a required value is missing",
                          "status: a required value is missing"}));

    // The insert form of sync_state leaves the other columns null.
    awaitTask(cache.db->transaction([](CacheOperations& ops) { ops.insert(SyncStateCompanion::insert(QStringLiteral("global"))); }));
    const auto sync = awaitTask(cache.db->getSyncState());
    QVERIFY(sync);
    QVERIFY(*sync == SyncStateData{QStringLiteral("global")});
}

// A write is let through on its column masks alone; it must fail exactly when the full
// check finds a problem.
void TestCacheSchema::quickCheckPassesExactlyTheValidWrites()
{
    // Catches the validation exception alone, so an unexpected kind of error is not mistaken for a
    // refused write and ends the test.
    const auto throws = [](const TableDefinition& table, const ColumnWrites& writes, bool inserting) {
        try {
            table.requireValid(writes, inserting);
            return false;
        } catch (const InvalidDataException&) {
            return true;
        }
    };
    // Runs one write object through three routes, the full check, the throwing quick check and the
    // masks read straight from the object, and expects the same verdict from each. If they drifted
    // apart, a bad write could pass or a good one be refused.
    const auto agree = [&](const auto& companion, bool inserting, bool valid) {
        const TableDefinition& table = std::decay_t<decltype(companion)>::table();
        const ColumnWrites writes = row_reflection::writesOf(companion);
        // QCOMPARE returns from the lambda alone. After a mismatch the test is marked as failed,
        // but the calls to agree that follow still run.
        QCOMPARE(table.validate(writes, inserting).isEmpty(), valid);
        QCOMPARE(throws(table, writes, inserting), !valid);
        // The masks an insert takes from the write object itself tell the same.
        const row_reflection::PresentMembers members = row_reflection::presentMembers(companion);
        QCOMPARE(table.acceptsColumns(members.present, members.nulls, inserting), valid);
    };

    const auto message = MessagesCacheCompanion::insert(7, QStringLiteral("ana"), QStringLiteral("text"), 5);
    agree(message, true, true);
    auto nullSender = message;
    nullSender.sender = nullptr;
    agree(nullSender, true, false);
    agree(nullSender, false, false);
    auto noType = message;
    // A default-constructed Value is absent, not null. The insert lacks a required column and
    // fails, while the update is fine because it does not mention it.
    noType.msgType = Value<QString>();
    agree(noType, true, false);
    agree(noType, false, true); // an update leaves the stored type
    auto nullCaption = message;
    nullCaption.caption = nullptr; // a column that takes null
    agree(nullCaption, true, true);

    ConversationsCacheCompanion conversation;
    conversation.title = nullptr;
    agree(conversation, false, false);
    agree(ContactsCacheCompanion(), true, false);
    agree(ContactsCacheCompanion(), false, true); // an update of nothing but what it names

    // sync_state's row id is a member beyond its columns, and may be written.
    auto sync = SyncStateCompanion::insert(QStringLiteral("global"));
    // The row id has no entry in the column list, so the masks must not take this extra member for
    // an unknown or refused column.
    sync.rowid = 3;
    agree(sync, true, true);
    // The row id is still set, which shows that its presence does not hide the null in a required
    // column.
    sync.key = nullptr;
    agree(sync, true, false);
}

// Three states have to stay distinct in a write object: a value is stored, a null clears the
// column, and an absent member leaves the stored value as it is.
void TestCacheSchema::absentAndNullMembersDiffer()
{
    TestCache cache;
    auto row = MessagesCacheCompanion::insert(7, QStringLiteral("ana"), QStringLiteral("text"), 5);
    row.id = 1;
    row.receiver = QStringLiteral("bia");
    row.caption = QStringLiteral("legenda");
    awaitTask(cache.db->transaction([row](CacheOperations& ops) { ops.insert(row); }));

    MessagesCacheCompanion change;
    change.id = 1;
    change.caption = nullptr; // present with null: cleared
    // receiver absent: kept
    QCOMPARE(awaitTask(cache.db->transaction([change](CacheOperations& ops) { return ops.update(change); })), 1);
    // One update shows both cases: receiver was absent and keeps "bia", caption was present with
    // null and is cleared.
    const auto stored = awaitTask(cache.db->messageById(1));
    QCOMPARE(stored->receiver, std::optional<QString>(QStringLiteral("bia")));
    QVERIFY(!stored->caption);

    QVERIFY(!(Value<QString>() == Value<QString>::null()));
    QCOMPARE(row_reflection::textOf(Value<QString>()), QStringLiteral("Value.absent()"));
    QCOMPARE(row_reflection::textOf(Value<QString>::null()), QStringLiteral("Value(null)"));
    QCOMPARE(row_reflection::textOf(Value<qint64>(3)), QStringLiteral("Value(3)"));
    // The text form prints absent members too, and ends with rowid, which is a member of the write
    // object but not a column of the table.
    QCOMPARE(SyncStateCompanion::insert(QStringLiteral("global")).toString(),
             QStringLiteral("SyncStateCompanion(key: Value(global), lastSyncTs: Value.absent(), lastWsSeq: Value.absent(), "
                            "lastFullSyncTs: Value.absent(), oldestSyncedMsgId: Value.absent(), rowid: Value.absent())"));
}

void TestCacheSchema::rowsCompareByValue()
{
    MessageCacheRow a;
    a.id = 1;
    a.sender = QStringLiteral("ana");
    a.msgType = QStringLiteral("text");
    a.status = QStringLiteral("sent");
    MessageCacheRow b = a;
    QCOMPARE(a, b);
    QCOMPARE(qHash(a), qHash(b));
    // The optional now holds a value, even though the QString in it is null. Equality has to look
    // at whether a value is present before it looks at the text.
    b.linkPreview = QString(); // an empty text is not an absent one
    QVERIFY(!(a == b));
    // Restoring b first leaves isFavorite as the single difference, so the check cannot pass
    // because of linkPreview.
    b = a;
    b.isFavorite = true;
    QVERIFY(!(a == b));

    // Field names and order match the table's columns.
    QStringList fields;
    // Unfolds the tuple of field descriptors and appends their names in order, so the lists
    // compare by position. A field added to the row but not to the table, or in another place,
    // shows up here.
    std::apply([&](const auto&... f) { ((fields << QLatin1String(f.name)), ...); }, MessageCacheRow::fields());
    QStringList columns;
    for (const auto& c : MessagesCache::instance().columns())
        columns << QLatin1String(c.field);
    QCOMPARE(fields, columns);
}

void TestCacheSchema::rowTextAndJsonForms()
{
    // Sets the first three members by position: key, lastSyncTs and lastWsSeq. The others keep
    // their empty defaults and print as null.
    SyncStateData sync{QStringLiteral("global"), std::nullopt, 42};
    QCOMPARE(sync.toString(), QStringLiteral("SyncStateData(key: global, lastSyncTs: null, lastWsSeq: 42, lastFullSyncTs: null, "
                                             "oldestSyncedMsgId: null)"));
    MessageCacheRow m;
    m.conversationId = 9;
    m.reactionsJson = QStringLiteral("[]");
    const QJsonObject json = m.toJson();
    QCOMPARE(json.value(QStringLiteral("conversationId")).toInteger(), 9);
    QCOMPARE(json.value(QStringLiteral("reactionsJson")).toString(), QStringLiteral("[]"));
    // QJsonObject returns an undefined value for a key that is not there, and isNull is false for
    // that. The check thus requires the key to be present with null.
    QVERIFY(json.value(QStringLiteral("receiver")).isNull());
    QCOMPARE(json.value(QStringLiteral("isRead")), QJsonValue(false));
    // Equals the number of columns of messages_cache in the expected schema: unset members are
    // written as null, not dropped.
    QCOMPARE(json.size(), 28);
}

// A file may hold a number other than 0 or 1 in a boolean column. Reading treats any non-zero
// value as true instead of comparing with 1.
void TestCacheSchema::booleanColumnReadsNonZeroAsTrue()
{
    TestCache cache;
    awaitTask(cache.db->getSyncState());
    {
        SQLite::Database db(cache.path().toStdString(), SQLite::OPEN_READWRITE);
        db.exec("PRAGMA ignore_check_constraints = ON");
        db.exec("INSERT INTO conversations_cache (id, type, title, updated_at, is_muted, is_pinned) VALUES (1, 'dm', 'x', 0, 2, 0)");
    }
    const auto row = awaitTask(cache.db->conversationById(1));
    // The stored 2 reads as true, while the 0 beside it in is_pinned still reads as false.
    QCOMPARE(row->isMuted, true);
    QCOMPARE(row->isPinned, false);
}

// The test class is declared in a .cpp file, so the moc output has to be included here, after the
// declaration; without it the meta-object that Qt Test uses to find the slots would not link.
KOVA_TEST_GUILESS_MAIN(TestCacheSchema)
#include "tst_cache_schema.moc"
