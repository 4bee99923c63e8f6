/*
 * Writes an append-only event log through a raw file descriptor and parses such a log back into a
 * map, a set and a count. append() refuses until open() has succeeded, while the static read()
 * opens the path by itself and needs no journal object. A true result from append() means that
 * fsync has succeeded too.
 */
#include "trial_journal.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

TrialJournal::TrialJournal(QString path)
    : m_path(std::move(path))
{
}

TrialJournal::~TrialJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TrialJournal::open()
{
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return false;
    // A line an earlier run's kill cut short is ended here, so the next one stands alone.
    const off_t size = ::lseek(m_fd, 0, SEEK_END);
    // Starting from a newline makes an empty file count as properly ended.
    char last = '\n';
    if (size > 0 && ::pread(m_fd, &last, 1, size - 1) == 1 && last != '\n')
        return ::write(m_fd, "\n", 1) == 1 && ::fsync(m_fd) == 0;
    return true;
}

bool TrialJournal::append(const QString& line)
{
    if (m_fd < 0)
        return false;
    const QByteArray bytes = line.toUtf8() + '\n';
    qsizetype done = 0;
    // write() may take fewer bytes than asked or be interrupted by a signal, so the loop resumes
    // at the first unwritten byte.
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return ::fsync(m_fd) == 0;
}

TrialJournal::Contents TrialJournal::read(const QString& path)
{
    Contents contents;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return contents;
    const QByteArray all = file.readAll();
    // "a\n" splits into "a" and "", so a file that ends cleanly leaves an empty last piece, which
    // is not counted.
    const QList<QByteArray> lines = all.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool complete = i + 1 < lines.size(); // the last piece has no newline after it
        if (!complete) {
            if (!lines[i].isEmpty())
                ++contents.cutLines;
            continue;
        }
        const QList<QByteArray> words = lines[i].split(' ');
        if (words.size() == 3 && words[0] == "start")
            contents.nonceByToken.insert(QString::fromUtf8(words[1]), QString::fromUtf8(words[2]));
        else if (words.size() == 2 && words[0] == "accepted")
            contents.accepted.insert(QString::fromUtf8(words[1]));
        else if (!lines[i].isEmpty())
            ++contents.cutLines;
    }
    return contents;
}
