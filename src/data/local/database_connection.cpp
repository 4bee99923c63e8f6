#include "data/local/database_connection.h"

#include "data/local/database_exception.h"

#include <QString>

#include <SQLiteCpp/Database.h>

#include <chrono>

namespace {
// Long enough to cover a caller's own wake-up and turn between two operations (the caller
// sleeps in its event loop while the worker runs a job; waking a sleeping thread costs some
// 10-40 µs in a virtual machine, and more under load): the next page a list asks for right
// after the last one arrived finds the worker still looking.
constexpr std::chrono::microseconds kLinger(400);
}

DatabaseConnection::DatabaseConnection(Opener opener)
    : m_opener(std::move(opener))
{
}

DatabaseConnection::~DatabaseConnection() { close(); }

void DatabaseConnection::setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

bool DatabaseConnection::submit(Job job, JobKind kind)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closing)
            return false;
        m_queue.push_back(Entry{std::move(job), kind});
        m_queued.fetch_add(1, std::memory_order_release);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { workerLoop(); });
    }
    m_wake.notify_one();
    return true;
}

void DatabaseConnection::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        m_closingFlag.store(true, std::memory_order_release);
    }
    m_wake.notify_one();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool DatabaseConnection::isClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closing;
}

void DatabaseConnection::workerLoop()
{
    bool opened = false;
    for (;;) {
        Entry entry;
        {
            // Operations often come in bursts (a chat opening reads a page, the conversation,
            // the peer...): look for the next one for a moment before sleeping, which spares
            // the wake-up of a sleeping thread. The loop yields its core to anyone waiting.
            const auto until = std::chrono::steady_clock::now() + kLinger;
            while (m_queued.load(std::memory_order_acquire) == 0 && !m_closingFlag.load(std::memory_order_acquire) &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_closing; });
            if (m_queue.empty())
                break; // closing, and every queued job has run
            entry = std::move(m_queue.front());
            m_queue.pop_front();
            m_queued.fetch_sub(1, std::memory_order_relaxed);
        }

        if (!opened) {
            opened = true;
            try {
                m_db = m_opener();
            } catch (const DatabaseException&) {
                m_openError = std::current_exception();
            } catch (const std::exception& e) {
                m_openError = std::make_exception_ptr(DatabaseException(QString::fromUtf8(e.what())));
            } catch (...) {
                m_openError = std::make_exception_ptr(DatabaseException(QStringLiteral("The cache could not be opened")));
            }
        }

        if (m_db && entry.kind == JobKind::Read && m_hooks.beforeRead)
            m_hooks.beforeRead();
        try {
            entry.job(m_db.get(), m_openError);
        } catch (...) {
            // Jobs hand their failures to their callers; nothing may end the worker.
        }
        entry.job = nullptr; // release what the job captured before waiting again

        if (m_db && m_hooks.afterJob) {
            bool queueEmpty;
            {
                std::lock_guard lock(m_mutex);
                queueEmpty = m_queue.empty();
            }
            m_hooks.afterJob(queueEmpty);
        }
    }

    if (m_db && m_hooks.beforeClose)
        m_hooks.beforeClose();
    m_db.reset();
}
