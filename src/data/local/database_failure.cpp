/*
 * Classifies SQLite result codes by their low byte, which holds the primary code, so extended
 * codes match too.
 */
#include "data/local/database_failure.h"

#include "data/local/database_exception.h"

#include <sqlite3.h>

bool DatabaseFailure::isCacheFull(int sqliteCode) { return (sqliteCode & 0xff) == SQLITE_FULL; }

bool DatabaseFailure::isCacheFull(const DatabaseException& failure) { return isCacheFull(failure.sqliteCode()); }

bool DatabaseFailure::isDamage(int sqliteCode)
{
    // SQLITE_CORRUPT_VTAB, 267, masks to 11, which is SQLITE_CORRUPT; code 0 matches neither.
    return (sqliteCode & 0xff) == SQLITE_CORRUPT || (sqliteCode & 0xff) == SQLITE_NOTADB;
}

bool DatabaseFailure::isDamage(const DatabaseException& failure) { return isDamage(failure.sqliteCode()); }
