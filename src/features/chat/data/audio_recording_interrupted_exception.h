#pragma once

#include <QString>

#include <exception>

/// A voice recording came back cut short; it is discarded instead of sent.
class AudioRecordingInterruptedException : public std::exception {
public:
    AudioRecordingInterruptedException(qint64 durationSec, qint64 wallClockSec)
        : m_durationSec(durationSec)
        , m_wallClockSec(wallClockSec)
        , m_utf8(toString().toUtf8())
    {
    }

    /// Seconds the file holds.
    qint64 durationSec() const { return m_durationSec; }
    /// Seconds spent recording.
    qint64 wallClockSec() const { return m_wallClockSec; }

    QString toString() const
    {
        return QStringLiteral("Gravação interrompida: %1 s de %2 s.").arg(m_durationSec).arg(m_wallClockSec);
    }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    qint64 m_durationSec;
    qint64 m_wallClockSec;
    QByteArray m_utf8;
};
