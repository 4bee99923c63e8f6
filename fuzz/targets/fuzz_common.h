#pragma once

// What every fuzz target shares: one QCoreApplication for the process, silent logging,
// checks that abort (so libFuzzer records the input), and readers of the raw input.

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace fuzz {

inline void quietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

/// Creates the application object once (event loop, threads, timers) and mutes Qt's and
/// the client's log output, which would otherwise drown the fuzzer's.
inline void startApp()
{
    static int argc = 1;
    static char name[] = "kova_fuzz";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    qInstallMessageHandler(quietMessages);
    new QCoreApplication(argc, argv); // lives as long as the process
}

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

[[noreturn]] inline void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, qUtf8Printable(detail));
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::fuzz::fail(#condition);                                                              \
    } while (false)

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

/// The input as text. The first byte chooses the reading: UTF-8 (invalid sequences become
/// replacement characters, as a server's text does) or raw UTF-16 units, so lone
/// surrogates and every code unit reach the reader too.
inline QString text(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    const bool utf16 = data[0] & 1;
    ++data;
    --size;
    if (!utf16)
        return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString out(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(out.data(), data, size / 2 * sizeof(QChar));
    return out;
}

/// Rich text with the tags that start with one of `ownTags` removed (up to their ">"): what
/// is left of a renderer's output is the escaped text alone, so it holds no "<" or ">".
/// (By hand: a regular expression does not match text with broken UTF-16.)
inline QString withoutTags(const QString& rich, const QStringList& ownTags)
{
    QString out;
    qsizetype i = 0;
    while (i < rich.size()) {
        bool own = false;
        if (rich.at(i) == QLatin1Char('<')) {
            for (const QString& tag : ownTags) {
                if (QStringView(rich).mid(i).startsWith(tag)) {
                    const qsizetype end = rich.indexOf(QLatin1Char('>'), i);
                    if (end >= 0) {
                        i = end + 1;
                        own = true;
                    }
                    break;
                }
            }
        }
        if (!own)
            out += rich.at(i++);
    }
    return out;
}

/// The input as JSON objects: one object, or the objects of an array.
inline QList<QJsonObject> jsonObjects(const QByteArray& input)
{
    QList<QJsonObject> out;
    const QJsonDocument document = QJsonDocument::fromJson(input);
    if (document.isObject()) {
        out.append(document.object());
    } else if (document.isArray()) {
        for (const QJsonValue& value : document.array())
            if (value.isObject())
                out.append(value.toObject());
    }
    return out;
}

} // namespace fuzz
