/*
 * Turns an HTML file into text, ignoring the charset it claims. readHtmlAttachment runs readNow on
 * the global thread pool, readNow checks and reads the file, and decode turns its bytes into text.
 * Too large is the only failure told apart; a missing file, an open error or a worker's exception
 * all give the empty result.
 */
#include "features/chat/data/html_attachment_reader.h"

#include "core/async/run_on_worker.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

#include <exception>

namespace {

QString htmlFromWindows1252(const QByteArray& bytes)
{
    // 0x80..0x9F as Windows-1252 assigns them; its five undefined bytes keep their number.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Other bytes equal their code point: 0xE9 becomes U+00E9, while 0x80 becomes U+20AC
        // through the table.
        text.append(b >= 0x80 && b <= 0x9F ? QChar(high[b - 0x80]) : QChar(b));
    }
    return text;
}

} // namespace

QString HtmlAttachmentReader::decode(QByteArray bytes)
{
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode is lazy: storing its result in a QString runs the conversion, so hasError means
    // something only afterwards.
    QString text = utf8.decode(bytes);
    // One bad sequence sends the whole file to the fallback, so encodings are never mixed.
    if (utf8.hasError())
        text = htmlFromWindows1252(bytes);
    static const QRegularExpression charsetMeta(QStringLiteral("<meta\\b[^>]*charset[^>]*>"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString head = text.left(4096);
    const QString rest = text.mid(head.size());
    // Removing one declaration can join the text around it into another
    // ("<me<meta charset=x>ta charset=y>"), so remove until none is left.
    while (head.contains(charsetMeta))
        head.remove(charsetMeta);
    return head + rest;
}

HtmlAttachmentResult HtmlAttachmentReader::readNow(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    if (info.size() > kMaxBytes)
        return {std::nullopt, true};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One byte past the limit is asked for, so a file that grew after the size check is still
    // caught: 8,388,609 bytes is too large, 8,388,608 is not.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes)
        return {std::nullopt, true};
    return {decode(bytes), false};
}

QCoro::Task<HtmlAttachmentResult> HtmlAttachmentReader::readHtmlAttachment(QString path)
{
    QFuture<HtmlAttachmentResult> reading = runOnWorker(QThreadPool::globalInstance(), [path] { return readNow(path); });
    try {
        const HtmlAttachmentResult result = co_await reading;
        co_return result;
    } catch (const std::exception&) {
        // a worker that could not read the file: unreadable, as the contract says
    }
    co_return HtmlAttachmentResult{};
}
