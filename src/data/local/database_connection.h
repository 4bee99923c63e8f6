#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace SQLite {
class Database;
}

/// One SQLite connection with the one worker thread that runs every statement on it.
///
/// Creating it does no work. The first job starts the worker, which runs the opener once
/// (resolving and opening the file, migrating the schema) before that job; later jobs run
/// one at a time in the order they were submitted. When the opener fails, the failure is
/// kept and handed to every job.
class DatabaseConnection {
public:
    using Opener = std::function<std::unique_ptr<SQLite::Database>()>;
    /// Runs on the worker: the open connection, or null together with the open failure.
    using Job = std::function<void(SQLite::Database* db, std::exception_ptr openError)>;

    enum class JobKind { Read, Write };

    /// Called on the worker around jobs, only while the connection is open.
    struct Hooks {
        std::function<void()> beforeRead;             // before a read job runs
        std::function<void(bool queueEmpty)> afterJob; // after any job
        std::function<void()> beforeClose;            // before the connection closes
    };

    explicit DatabaseConnection(Opener opener);
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    /// Must be set before the first job.
    void setHooks(Hooks hooks);

    /// Queues a job; false (and the job is dropped) once the connection is closed.
    bool submit(Job job, JobKind kind);

    /// Runs the jobs already queued, closes the connection and ends the worker. A closed
    /// connection cannot be opened again. Safe to call more than once.
    void close();
    bool isClosed() const;

private:
    struct Entry {
        Job job;
        JobKind kind;
    };

    void workerLoop();

    Opener m_opener;
    Hooks m_hooks;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Entry> m_queue;
    std::atomic<int> m_queued{0};        // the queue's length, read without the lock
    std::atomic<bool> m_closingFlag{false};
    bool m_closing = false;
    std::thread m_thread;

    // Worker-only state.
    std::unique_ptr<SQLite::Database> m_db;
    std::exception_ptr m_openError;
};
