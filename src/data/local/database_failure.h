#pragma once

class DatabaseException;

/// What a failure of the cache means, read from SQLite's result code.
namespace DatabaseFailure {

/// The file cannot grow: the disk (or the cache's page limit) is full. Writes that need
/// room fail until space is freed; reads go on.
bool isCacheFull(int sqliteCode);
bool isCacheFull(const DatabaseException& failure);
/// The file is damaged or is not a database at all.
bool isDamage(int sqliteCode);
bool isDamage(const DatabaseException& failure);

} // namespace DatabaseFailure
