/*
 * Builds the message once, as in: no native handler for "play" on channel "kova/ringtone".
 */
#pragma once

#include <QString>

#include <exception>

/// No native code handles the channel that was called.
class NoNativeHandlerException : public std::exception {
public:
    NoNativeHandlerException(const QString& channel, const QString& method)
        : m_text(QStringLiteral("no native handler for \"%1\" on channel \"%2\"").arg(method, channel))
        , m_utf8(m_text.toUtf8())
    {
    }
    QString toString() const { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    // Must stay declared before m_utf8, which is initialised from it. what() points into m_utf8,
    // so its text lives as long as the exception.
    QString m_text;
    QByteArray m_utf8;
};
