#pragma once

#include "data/local/app_database.h"
#include "support/harness/await_task.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

// A cache that cannot grow, as on a full disk: the file is capped at its present number of
// pages (`PRAGMA max_page_count`, for this connection) and the room its pages have left is
// filled with rows of a conversation nobody shows, smaller and smaller, until not even the
// smallest fits at the end of the table. A write that needs a page of its own (a row longer
// than a page, for one) then always fails with SQLite's "database or disk is full"; a change
// in place still succeeds, as on a real disk. (A small row may still find room on a page
// the filler did not reach, as SQLite would give it.)
namespace FullCache {

inline constexpr qint64 fillerConversation = -987654;
/// Text longer than a page of the cache: a row holding it needs a page of its own.
inline QString textLongerThanAPage(const QString& start)
{
    return start + QString(5000, QLatin1Char('x'));
}

inline void fill(AppDatabase& db)
{
    awaitTask(db.execute([](CacheOperations& ops) {
        SQLite::Database& sql = ops.database();
        sql.exec("PRAGMA max_page_count = 1"); // never below the pages in use: the present size
        qint64 id = 9'000'000'000'000LL;
        for (const int size : {4000, 1000, 250, 60, 15, 4, 1, 0}) {
            for (;;) {
                SQLite::Statement st(sql, "INSERT INTO \"messages_cache\" (\"id\", \"conversation_id\", \"sender\", "
                                          "\"msg_type\", \"timestamp\", \"body\") VALUES (?, ?, 'x', 'text', 0, ?)");
                st.bind(1, static_cast<int64_t>(id++));
                st.bind(2, static_cast<int64_t>(fillerConversation));
                st.bind(3, std::string(size_t(size), 'x'));
                try {
                    st.exec();
                } catch (const SQLite::Exception& e) {
                    if ((e.getErrorCode() & 0xff) != SQLITE_FULL)
                        throw;
                    break;
                }
            }
        }
    }));
}

/// Room again: the cap is lifted and the filler goes.
inline void makeRoom(AppDatabase& db)
{
    awaitTask(db.execute([](CacheOperations& ops) {
        SQLite::Database& sql = ops.database();
        sql.exec("PRAGMA max_page_count = 1073741823");
        SQLite::Statement st(sql, "DELETE FROM \"messages_cache\" WHERE \"conversation_id\" = ?");
        st.bind(1, static_cast<int64_t>(fillerConversation));
        st.exec();
    }));
}

} // namespace FullCache
